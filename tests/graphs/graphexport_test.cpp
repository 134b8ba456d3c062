/*
 * Checks GraphExport: csvLines turns a time column and curves into CSV text, and writeCsv writes
 * that text to disk or throws ZorlError.
 */
#include "graphs/graphexport.h"

#include "common/errorreport.h"
#include "common/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace GraphExport;

// A repeated name gets its chart number in brackets, and a name with a comma is quoted. 1/3 is
// written with 15 significant digits.
TEST(GraphExport, RepeatedNamesCarryTheirChartAndRowsHoldEverySample) {
    const QVector<double> t = {0, 0.5, 1};
    const std::vector<Curve> curves = {
        {"speed", 1, {1, 2, 3}}, {"i, phase", 1, {-0.25, 0, 1.0 / 3}}, {"speed", 2, {10, 20, 30}}};
    EXPECT_EQ(csvLines(t, curves),
              QStringList({"time,speed (1),\"i, phase\",speed (2)", "0,1,-0.25,10", "0.5,2,0,20",
                           "1,3,0.333333333333333,30"}));
}

TEST(GraphExport, TheFileIsWrittenWholeAndAFolderIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.csv");
    writeCsv(path, {0, 1}, {{"a", 1, {5, 6}}});
    EXPECT_EQ(TextFile::readBytes(path), QByteArray("time,a\r\n0,5\r\n1,6\r\n"));

    // A folder and a path in a missing folder both throw, and afterwards rec.csv is still the
    // folder's only file.
    for (const QString& bad : {dir.path(), dir.filePath("missing/rec.csv")}) {
        EXPECT_THROW(writeCsv(bad, {0}, {{"a", 1, {1}}}), ZorlError) << bad.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"rec.csv"}));
}
