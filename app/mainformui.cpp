/*
 * Builds the main window's widgets in code at fixed pixel positions. These are the four group
 * boxes (serial interface, port settings, control and special function register) in a fixed-size
 * client area, a status bar holding an activity bar, and the menu bar. Small helpers create each
 * widget, set its caption and geometry, and pass it with its object name to named(). Menu entries
 * are actions owned by the window. The member pointers filled here are what the rest of the
 * program connects to.
 */
#include "mainformui.h"

#include "common/widgets.h"
#include "statusbar.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The client area is made this much shorter, so the central widget and the status bar of this
// fixed height together take clientHeight.
constexpr int statusHeight = 19;

QPushButton* button(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                    int h) {
    // named() hands back the widget with its own type, so the caller gets a QPushButton pointer.
    auto* b = named(new QPushButton(QString::fromLatin1(caption), parent),
                    QString::fromLatin1(name), QString::fromLatin1(caption));
    b->setGeometry(x, y, w, h);
    return b;
}

QGroupBox* group(QWidget* parent, const char* name, const char* caption, int x, int y, int w,
                 int h) {
    auto* g = named(new QGroupBox(QString::fromLatin1(caption), parent), QString::fromLatin1(name),
                    QString::fromLatin1(caption));
    g->setGeometry(x, y, w, h);
    return g;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w) {
    auto* c = named(new QComboBox(parent), QString::fromLatin1(name));
    // Editable, so any device path or baud rate can be typed in.
    c->setEditable(true);
    // Typed text is used as it stands but never becomes a list entry, so the
    // list positions stored in the project keep their meaning.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // Index 0 selects "com1" and "9600", the same rate baudRate falls back to.
    c->setCurrentIndex(0);
    // Every combo box has a fixed height of 21 pixels.
    c->setGeometry(x, y, w, 21);
    return c;
}

QAction* entry(QMenu* menu, QObject* owner, const char* name, const char* caption) {
    // The action belongs to owner, the window; the menu only lists it.
    auto* a = new QAction(QString::fromLatin1(caption), owner);
    a->setObjectName(QString::fromLatin1(name));
    menu->addAction(a);
    return a;
}

QMenu* menu(QMenuBar* bar, const char* name, const char* caption) {
    auto* m = bar->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->setAccessibleName(QString::fromLatin1(caption));
    // The menu's own action is named after the menu with "Action" added, for example
    // "Datei1Action".
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    return m;
}

void separator(QMenu* menu, QObject* owner, const char* name) {
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    // A separator made as a named action, so it carries an object name like the entries around it.
    a->setSeparator(true);
    menu->addAction(a);
}

} // namespace

void MainformUi::setupUi(QMainWindow* window) {
    window->setObjectName(QStringLiteral("mainform"));
    window->setWindowTitle(QStringLiteral("zorl_monitor"));
    window->setAccessibleName(QStringLiteral("zorl_monitor"));
    window->setFont(boldFont());

    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    // Fixed size: the widgets below sit at absolute positions and do not move with the window.
    client->setFixedSize(clientWidth, clientHeight - statusHeight);
    window->setCentralWidget(client);

    GroupBox1 = group(client, "GroupBox1", "Serial interface", 8, 8, 129, 89);
    Button1 = button(GroupBox1, "Button1", "Open sio", 8, 16, 113, 25);
    Button2 = button(GroupBox1, "Button2", "Close sio", 8, 56, 113, 25);
    // Stays disabled until "Open sio" succeeds and enables it.
    Button2->setEnabled(false);

    GroupBox2 = group(client, "GroupBox2", "Edit sio-interface", 144, 8, 121, 89);
    QStringList ports;
    // Lists "com1" to "com8"; other device paths can be typed.
    for (int i = 1; i <= 8; ++i)
        ports << QStringLiteral("com%1").arg(i);
    ComboBox1 = combo(GroupBox2, "ComboBox1", ports, 8, 20, 105);
    ComboBox1->setAccessibleName(QStringLiteral("serial port"));
    ComboBox2 = combo(GroupBox2, "ComboBox2",
                      {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                       QStringLiteral("57600"), QStringLiteral("76800"), QStringLiteral("115200")},
                      8, 56, 105);
    ComboBox2->setAccessibleName(QStringLiteral("baud rate"));

    GroupBox3 = group(client, "GroupBox3", "Control", 272, 8, 129, 89);
    Button5 = button(GroupBox3, "Button5", "On", 8, 16, 113, 25);
    Button6 = button(GroupBox3, "Button6", "Off", 8, 56, 113, 25);

    GroupBox4 = group(client, "GroupBox4", "Special function register", 408, 8, 153, 89);
    Label1 = named(new QLabel(GroupBox4), QStringLiteral("Label1"),
                   QStringLiteral("special function register file"));
    Label1->setGeometry(8, 24, 137, 13);
    Label1->setAlignment(Qt::AlignCenter);
    // Plain text, so a file name shown here is never read as markup.
    Label1->setTextFormat(Qt::PlainText);
    Button3 = button(GroupBox4, "Button3", "Choose file", 8, 56, 137, 25);

    StatusBar1 =
        named(new StatusBar(window), QStringLiteral("StatusBar1"), QStringLiteral("status"));
    StatusBar1->setFixedHeight(statusHeight);
    window->setStatusBar(StatusBar1);
    // Placed in the status bar; Timer3 moves it while a port is open.
    ProgressBar1 = named(new QProgressBar(StatusBar1), QStringLiteral("ProgressBar1"),
                         QStringLiteral("activity"));
    ProgressBar1->setTextVisible(false);

    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setAccessibleName(QStringLiteral("main menu"));

    Datei1 = menu(bar, "Datei1", "&File");
    newProject1 = entry(Datei1, window, "newProject1", "New project");
    openproject1 = entry(Datei1, window, "openproject1", "Open project");
    closeproject1 = entry(Datei1, window, "closeproject1", "Close project");
    separator(Datei1, window, "N3");
    recentproject1 = entry(Datei1, window, "recentproject1", "Recent project");
    separator(Datei1, window, "N2");
    Beenden1 = entry(Datei1, window, "Beenden1", "&Close all");

    Bearbeiten1 = menu(bar, "Bearbeiten1", "&Edit");
    Anzeigefensterhinzufgen1 =
        entry(Bearbeiten1, window, "Anzeigefensterhinzufgen1", "Add display window");
    Parameterfensterhinzufgen1 =
        entry(Bearbeiten1, window, "Parameterfensterhinzufgen1", "Add parameterisation window");
    Grafikfensterhinzufgen1 =
        entry(Bearbeiten1, window, "Grafikfensterhinzufgen1", "Add graphic window");
    Trendfensterhinzufgen1 =
        entry(Bearbeiten1, window, "Trendfensterhinzufgen1", "Add trend window");

    Fenster1 = menu(bar, "Fenster1", "&Window");

    siointerface1 = menu(bar, "siointerface1", "Sio-interface");
    errorwithbeep1 = entry(siointerface1, window, "errorwithbeep1", "Error with beep");
    errorwithoutbeep1 = entry(siointerface1, window, "errorwithoutbeep1", "Error without beep");
    errorwithbeep1->setCheckable(true);
    errorwithoutbeep1->setCheckable(true);
    // Beep on error starts checked; connectDone beeps on a failed connect only while it is
    // checked.
    errorwithbeep1->setChecked(true);

    // A top-level action in the bar rather than a menu, so choosing it triggers at once.
    variablen1 = new QAction(QStringLiteral("&Variables"), window);
    variablen1->setObjectName(QStringLiteral("variablen1"));
    bar->addAction(variablen1);

    Help1 = menu(bar, "Help1", "&Help");
    kestrohelp1 = entry(Help1, window, "kestrohelp1", "Help");
    // A named separator between "Help" and "Info".
    separator(Help1, window, "N1");
    info1 = entry(Help1, window, "info1", "Info");
}
