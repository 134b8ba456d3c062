/*
 * Implements the dialog seam with standard Qt message boxes and file dialogs, parented to the
 * active window. Boxes take the application name as their title unless a title is given. Both file
 * methods share runFileDialog, which converts the filter, picks the file mode and returns the
 * first selected path, or an empty string on cancel.
 */
#include "common/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget* dialogParent() {
    // Null when no window of the program is active; the dialogs then have no parent.
    return QApplication::activeWindow();
}

// Takes filters also in the "description|pattern|..." form the windows'
// file types are written in.
QString qtFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    // Example: Grid files|*.anz;*.bak|All|* becomes Grid files (*.anz *.bak);;All (*). A trailing
    // description without a pattern is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(QStringLiteral(";;"));
}

QString runFileDialog(QFileDialog::AcceptMode mode, const QString& title,
                      const QString& initialFolder, const QString& proposedName,
                      const QString& filter, const QString& defaultSuffix) {
    QFileDialog dlg(dialogParent(), title, initialFolder, qtFilter(filter));
    dlg.setAcceptMode(mode);
    // Open accepts only an existing file; save accepts any name.
    dlg.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                    : QFileDialog::AnyFile);
    // The overwrite question is the caller's business.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(defaultSuffix);
    if (!proposedName.isEmpty())
        dlg.selectFile(proposedName);
    // A rejected dialog and an empty selection both read as cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(const QString& text) {
    QMessageBox::information(dialogParent(), QApplication::applicationName(), text);
}

void QtDialogs::warning(const QString& text) {
    QMessageBox::warning(dialogParent(), QApplication::applicationName(), text);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title) {
    return QMessageBox::warning(
               dialogParent(), title.isEmpty() ? QApplication::applicationName() : title, text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::openFile(const QString& title, const QString& initialFolder,
                            const QString& proposedName, const QString& filter,
                            const QString& defaultSuffix) {
    return runFileDialog(QFileDialog::AcceptOpen, title, initialFolder, proposedName, filter,
                         defaultSuffix);
}

QString QtDialogs::saveFile(const QString& title, const QString& initialFolder,
                            const QString& proposedName, const QString& filter,
                            const QString& defaultSuffix) {
    return runFileDialog(QFileDialog::AcceptSave, title, initialFolder, proposedName, filter,
                         defaultSuffix);
}
