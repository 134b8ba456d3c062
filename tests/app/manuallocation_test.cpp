/*
 * Tests how ManualLocation builds its list of places for the manual and picks one from that list.
 * ManualLocation::candidates takes a start folder, the program's folder, a relative doc path, a
 * build folder and a source manual, and ManualLocation::find returns one path from the resulting
 * list. Each test builds a fresh temporary tree through Places and writes the manual only where
 * its case wants one. Paths are compared after QDir::cleanPath, so spellings such as "/../" do not
 * count as a difference.
 */
#include "app/manuallocation.h"
#include "tests/catalogs/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A start folder, an installed program with its doc folder, a build folder
// and a source tree, each holding the manual only where a case puts it.
struct Places {
    // The temporary directory goes away with Places, so each loop round in a test starts from an
    // empty tree.
    QTemporaryDir root;
    QString start, installedBin, installedDoc, buildBin, sourceManual;

    Places() {
        const QDir r(root.path());
        start = r.filePath("start");
        installedBin = r.filePath("usr/bin");
        installedDoc = r.filePath("usr/share/doc/zorl-mon");
        buildBin = r.filePath("build/bin");
        sourceManual = r.filePath("src/docs/Zorl_documentation.pdf");
        // Only the folders are made, never a manual; installedDoc is usr/bin followed by the
        // "../share/doc/zorl-mon" that candidates receives.
        for (const QString& d :
             {start, installedBin, installedDoc, buildBin, r.filePath("src/docs")})
            QDir().mkpath(d);
    }
    // Writes a short file that starts with a PDF header. A failed ASSERT_TRUE here leaves only
    // put, not the calling test, though gtest still records the failure.
    static void put(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    QString inStart() const { return QDir(start).filePath("Zorl_documentation.pdf"); }
    QString installed() const { return QDir(installedDoc).filePath("Zorl_documentation.pdf"); }
    // Start folder, relative doc path, build folder and source manual stay fixed, so the program
    // folder alone tells an installed run from a build run.
    QStringList candidates(const QString& programFolder) const {
        return ManualLocation::candidates(start, programFolder, "../share/doc/zorl-mon", buildBin,
                                          sourceManual);
    }
};

} // namespace

TEST(ManualLocation, FirstManualFoundInOrderStartInstalledSource) {
    // Bit values, so one int in a Case can name several places that hold a manual at once.
    enum Where { Start = 1, Installed = 2, Source = 4 };
    enum Run { FromInstall, FromBuild };
    struct Case {
        const char* what;
        int present;
        Run run;
        int expected; // one of Where, or 0 for none
    };
    const Case cases[] = {
        {"the start folder wins over all", Start | Installed | Source, FromBuild, Start},
        {"installed, without one in the start folder", Installed | Source, FromInstall, Installed},
        {"a build has no installed copy beside it: the source tree", Installed | Source, FromBuild,
         Source},
        {"the source tree for a program in the build folder", Source, FromBuild, Source},
        {"never the source tree for an installed program", Source, FromInstall, 0},
        {"nothing anywhere", 0, FromBuild, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Places p;
        if (c.present & Start)
            Places::put(p.inStart());
        if (c.present & Installed)
            Places::put(p.installed());
        if (c.present & Source)
            Places::put(p.sourceManual);
        const QString program = c.run == FromBuild ? p.buildBin : p.installedBin;
        const QString found = ManualLocation::find(p.candidates(program));
        // Turns the expected flag back into a path; 0 gives an empty QString, so "nothing found"
        // is expected as an empty result.
        const QString expected = c.expected == Start       ? p.inStart()
                                 : c.expected == Installed ? p.installed()
                                 : c.expected == Source    ? p.sourceManual
                                                           : QString();
        EXPECT_EQ(QDir::cleanPath(found), QDir::cleanPath(expected));
    }
}

TEST(ManualLocation, BuildFolderRecognisedHoweverSpelt) {
    Places p;
    Places::put(p.sourceManual);
    // Three spellings of the build folder: a trailing slash, a ".." round trip and a "." part.
    // Each must still reach the source manual.
    for (const QString& program :
         {p.buildBin + "/", p.buildBin + "/../bin", QDir(p.buildBin).filePath(".")}) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_EQ(ManualLocation::find(p.candidates(program)), p.sourceManual);
    }
}

TEST(ManualLocation, AFolderOfThatNameIsNoManual) {
    Places p;
    // A directory carrying the manual's name sits in the start folder; find must pass over it and
    // return the installed file.
    QDir().mkpath(p.inStart());
    Places::put(p.installed());
    EXPECT_EQ(QDir::cleanPath(ManualLocation::find(p.candidates(p.installedBin))),
              QDir::cleanPath(p.installed()));
}

TEST(ManualLocation, NotFoundTextNamesEveryPlaceLooked) {
    Places p;
    const QStringList places = p.candidates(p.buildBin);
    // A program in the build folder is expected to yield exactly three candidates, and each of
    // them must appear in the message in native form.
    ASSERT_EQ(places.size(), 3);
    const QString text = ManualLocation::notFoundText(places);
    for (const QString& place : places)
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(place))) << text.toStdString();
    // For the installed program the message is expected to hold exactly two line breaks.
    EXPECT_EQ(ManualLocation::notFoundText(p.candidates(p.installedBin)).count(u'\n'), 2);
}
