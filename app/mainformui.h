/*
 * Holds the main window's widgets, menus and actions as plain pointers that setupUi fills in. Each
 * one is null until then. Tmainform calls setupUi while it is being constructed, then reads these
 * members to connect signals and to hand the connection controls to its monitor.
 */
#pragma once

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class StatusBar;

// The elements of the main window, built in code. Every named component
// carries its name as objectName and its caption as accessible name.
class MainformUi {
  public:
    // Must run before any member below is read, because every pointer starts as nullptr.
    void setupUi(QMainWindow* window);

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button3 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    QMenu* Datei1 = nullptr;
    QAction* newProject1 = nullptr;
    QAction* openproject1 = nullptr;
    QAction* closeproject1 = nullptr;
    QAction* recentproject1 = nullptr;
    QAction* Beenden1 = nullptr;
    QMenu* Bearbeiten1 = nullptr;
    QAction* Anzeigefensterhinzufgen1 = nullptr;
    QAction* Parameterfensterhinzufgen1 = nullptr;
    QAction* Grafikfensterhinzufgen1 = nullptr;
    QAction* Trendfensterhinzufgen1 = nullptr;
    QMenu* Fenster1 = nullptr;
    QMenu* siointerface1 = nullptr;
    QAction* errorwithbeep1 = nullptr;
    QAction* errorwithoutbeep1 = nullptr;
    QAction* variablen1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* kestrohelp1 = nullptr;
    QAction* info1 = nullptr;

    // The window is fixed to exactly this width in pixels.
    static constexpr int clientWidth = 569;
    // This excludes the menu bar. Tmainform adds the menu bar's size hint, so a 22-pixel bar gives
    // a fixed height of 142.
    static constexpr int clientHeight = 120;
};
