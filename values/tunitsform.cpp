/*
 * Dialog that edits the project's units file. The constructor reads the file's lines when it
 * exists and fills the grid with UnitsGrid::toGrid and the period field with periodText. Save
 * commits the open cell, turns the grid and field back into a Units::Table with toTable and writes
 * it, closing only when that succeeds. On a bad row or period it moves the focus there and warns
 * instead.
 */
#include "values/tunitsform.h"

#include "common/dialogs.h"
#include "common/errorreport.h"
#include "common/stringgrid.h"
#include "common/textfile.h"
#include "common/widgets.h"
#include "values/unitsgrid.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tunitsform::Tunitsform(const QString& projectFolder, QWidget* parent)
    : QDialog(parent), folder_(projectFolder) {
    setNames(this, "unitsform", "units");
    setWindowTitle("units");
    // Closing this dialog never quits the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(430, 420);

    // folder_ must end in "/", since the file name is appended directly.
    const QString path = folder_ + Units::kFileName;
    // Without the file the grid gets only the header and the spare rows.
    const QStringList lines = QFileInfo(path).isFile() ? TextFile::readLines(path) : QStringList();

    auto* layout = new QVBoxLayout(this);
    StringGrid1 = named(new StringGrid(this), "StringGrid1", "units");
    StringGrid1->setData(UnitsGrid::toGrid(lines, kSpareRows));
    // Column 0 with the row numbers and the header row stay read-only.
    StringGrid1->canEdit = [](int col, int row) { return col >= 1 && row >= 1; };
    StringGrid1->setCurrent(UnitsGrid::Name, 1);
    layout->addWidget(StringGrid1, 1);

    auto* period = new QHBoxLayout;
    auto* label = new QLabel("sample period at time base 1 (µs):", this);
    Edit1 = named(new QLineEdit(UnitsGrid::periodText(lines), this), "Edit1", "sample period");
    Edit1->setFixedWidth(90);
    label->setBuddy(Edit1);
    period->addWidget(label);
    period->addWidget(Edit1);
    period->addStretch(1);
    layout->addLayout(period);

    auto* buttons = new QHBoxLayout;
    Button1 = named(new QPushButton("&Save", this), "Button1", "save");
    Button2 = named(new QPushButton("&Cancel", this), "Button2", "cancel");
    // Enter in a cell or the field is no Save.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tunitsform::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tunitsform::Button2Click);
}

Tunitsform::~Tunitsform() = default;

void Tunitsform::Button1Click() {
    // A cell still being edited would otherwise not be part of data().
    StringGrid1->commitEditor();
    const UnitsGrid::Result result = UnitsGrid::toTable(StringGrid1->data(), Edit1->text());
    if (!result.table) {
        // Row 0 means the period text failed, so the focus goes to the field instead.
        if (result.row > 0)
            StringGrid1->setCurrent(UnitsGrid::Name, result.row);
        else
            Edit1->setFocus();
        dialogs().warning(result.error);
        return;
    }
    // The dialog stays open when guarded reports the save as failed.
    if (guarded([&] { result.table->save(folder_); }))
        accept();
}

void Tunitsform::Button2Click() {
    reject();
}
