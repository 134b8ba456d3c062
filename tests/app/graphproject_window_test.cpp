// A project with a graphic window, closed and opened again.
#include "appfixture.h"

#include "app/connectionmonitor.h"
#include "app/windowregistry.h"
#include "catalogs/tspezvarlistform.h"
#include "graphs/chart.h"
#include "graphs/tgrafikform.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

// Joins gtest with the application fixture; graphic() looks a window up by name in the main form's
// registry and gives nullptr both for an unknown name and for a widget that is not a Tgrafikform,
// so each ASSERT_NE below guards later dereferences.
class GraphProject : public ::testing::Test, public AppFixture {
  protected:
    Tgrafikform* graphic(const char* name) {
        WorkingWindow* w = main().registry().find(QString::fromUtf8(name));
        return w ? qobject_cast<Tgrafikform*>(w->widget()) : nullptr;
    }
};

} // namespace

TEST_F(GraphProject, RoundTripBringsTheGraphicWindowBackWithItsSettingsAndPlace) {
    // The second list is one graphic window section: its header carries the name and, after the
    // semicolon, the title checked after reopening.
    writeProject({"comx=0"}, {"#grafik1;signals", "left=30", "top=40", "height=400", "width=500",
                              "visible=true", "anzform=1", "eingabeform=1", "grafikform=2"});
    openProject();
    Tgrafikform* w = graphic("grafik1");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->locked());
    EXPECT_FALSE(w->action("open")->isEnabled());
    EXPECT_TRUE(w->isVisible());
    // Settings are edited in place and only reach disk when the main form closes, which the
    // CRLF-terminated key in grafik1.txt confirms.
    w->settings().zuord.varname[1] = "ramp";
    w->settings().zuord.koordenable = {true, false, true, false};
    w->settings().vartyp = {3, 0, 1, 0};
    w->action("breite2")->trigger();
    w->move(123, 134);
    w->resize(610, 480);
    main().close();
    EXPECT_TRUE(fileBytes(projectFolder() + "grafik1.txt").contains("varname2=ramp\r\n"));

    // Replacing the forms stands for a fresh program start; the recent-project entry then reopens
    // the same folder.
    forms.reset();
    forms = std::make_unique<ProgramForms>();
    main().show();
    main().recentproject1Click();

    w = graphic("grafik1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "signals");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(123, 134));
    EXPECT_EQ(w->size(), QSize(610, 480));
    EXPECT_EQ(w->settings().zuord.varname[1], "ramp");
    EXPECT_EQ(w->settings().vartyp, (std::array<int32_t, 4>{3, 0, 1, 0}));
    // Charts count from one here: koordenable[2] true shows chart(3), koordenable[1] false hides
    // chart(2), and the "breite2" action earlier gave chart(1) width 2.
    EXPECT_TRUE(w->chart(3)->isVisible());
    EXPECT_FALSE(w->chart(2)->isVisible());
    EXPECT_EQ(w->chart(1)->lineWidth(), 2);
    EXPECT_EQ(w->chart(1)->valueAxisTitle(), "float standardized");

    // "Add graphic window" takes the next number; the connect phase resolves it.
    main().Grafikfensterhinzufgen1Click();
    EXPECT_NE(graphic("grafik2"), nullptr);
    EXPECT_NE(main().graphSettingsDialog(), nullptr);
}

TEST_F(GraphProject, ConnectPhaseResolvesTheChannelsOfARecreatedGraphicWindow) {
    setController(0x2A51, {0x0010, 0x0012, 0x0100});
    writeFile(projectFolder() + "regs.txt", {"#Ports=", "P1OUT=200"});
    writeProject({"comx=0", "baudrate=5", "comxerror=0", "spezfuncname=regs.txt"},
                 {"#grafik1;signals", "left=30", "top=40", "height=400", "width=500",
                  "visible=true", "anzform=1", "eingabeform=1", "grafikform=2"},
                 {"a=1", "b=2", "c=3"});
    openProject();
    Tgrafikform* w = graphic("grafik1");
    ASSERT_NE(w, nullptr);
    // The register list's window was never shown: opening the project read it.
    w->settings().zuord.varname = {"b", "C[2]", "P1OUT", "a"};

    // settle() runs pending events so each click or timer tick finishes before the next check.
    main().Button1Click(), settle();
    // A byte the scheduler delays fails one connect phase; the monitor retries.
    for (int attempt = 0; attempt < 5 && main().monitor().connectPending(); ++attempt)
        main().Timer1Timer(), settle();
    ASSERT_FALSE(main().monitor().connectPending());
    // The expected addresses follow varname's order: b, C[2], P1OUT, a.
    EXPECT_EQ(w->settings().channelAddress,
              (std::array<uint16_t, 4>{0x0012, 0x0102, 0x0200, 0x0010}));
}
