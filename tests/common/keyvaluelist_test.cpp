/*
 * Tests KeyValueList, key=value lines looked up without regard to case with the first match
 * winning, and KeyValueIndex, which must answer exactly as the list does.
 */
#include "common/keyvaluelist.h"

#include <gtest/gtest.h>

TEST(KeyValueList, LookupIgnoresCaseAndFirstMatchWins) {
    // port finds Port=com1 at index 0, never PORT=com2; value returns an optional holding an empty
    // QString for a key without a value and nullopt when no line matches.
    const KeyValueList keys({"Port=com1", "baud=9600", "PORT=com2", "no equals", "=empty key"});
    EXPECT_EQ(keys.indexOf("port"), 0);
    EXPECT_EQ(keys.value("PORT"), QString("com1"));
    EXPECT_EQ(keys.value("Baud"), QString("9600"));
    EXPECT_EQ(keys.value("no equals"), QString()); // a line without "=" is its own key
    EXPECT_EQ(keys.value(""), QString("empty key"));
    EXPECT_FALSE(keys.value("missing").has_value());
    EXPECT_EQ(keys.valueOr("missing", "x"), "x");
}

TEST(KeyValueIndex, FindsWhatTheListFinds) {
    // Straße, STRASSE and the escaped non-ASCII keys probe case mapping beyond ASCII; only
    // agreement with the list is required, whatever the list answers.
    const QStringList lines{"Port=com1", "baud=9600", "PORT=com2",       "no equals", "=empty key",
                            "Straße=1",  "STRASSE=2", "\u212Aey=kelvin", "KEY=k",     "key"};
    const KeyValueList list(lines);
    const KeyValueIndex index(lines);
    for (const QString key : {"port", "PORT", "Baud", "no equals", "", "missing", "straße",
                              "STRAßE", "strasse", "key", "\u212AEY", "kEy"})
        EXPECT_EQ(index.value(key), list.value(key)) << key.toStdString();
    EXPECT_EQ(index.valueOr("missing", "x"), "x");
}

TEST(KeyValueList, SetReplacesInPlaceOrAppends) {
    KeyValueList keys({"a=1", "focus=anzeige1", "b=2", "FOCUS=old"});
    // set changes only the first matching line and writes the key as set spells it, so FOCUS=old
    // stays as it was.
    keys.set("Focus", "anzeige2");
    keys.set("new", "v=w");
    EXPECT_EQ(keys.lines(), QStringList({"a=1", "Focus=anzeige2", "b=2", "FOCUS=old", "new=v=w"}));
    EXPECT_EQ(keys.value("new"), QString("v=w")); // value is everything after the first "="
}

TEST(KeyValueList, SplitsAtFirstEquals) {
    EXPECT_EQ(KeyValueList::keyOf("speed=a=b"), "speed");
    EXPECT_EQ(KeyValueList::valueOf("speed=a=b"), "a=b");
    EXPECT_EQ(KeyValueList::keyOf("plain"), "plain");
    EXPECT_EQ(KeyValueList::valueOf("plain"), "");
}
