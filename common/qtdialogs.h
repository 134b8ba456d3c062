/*
 * Implements Dialogs with modal Qt message boxes and file dialogs.
 */
#pragma once

#include "common/dialogs.h"

// QMessageBox and QFileDialog.
class QtDialogs : public Dialogs {
  public:
    void message(const QString& text) override;
    void warning(const QString& text) override;
    // title has no default here, so a call through a QtDialogs must pass one; a call through
    // Dialogs gets the empty default.
    bool askYesNo(const QString& text, const QString& title) override;
    QString openFile(const QString& title, const QString& initialFolder,
                     const QString& proposedName, const QString& filter,
                     const QString& defaultSuffix = {}) override;
    QString saveFile(const QString& title, const QString& initialFolder,
                     const QString& proposedName, const QString& filter,
                     const QString& defaultSuffix = {}) override;
};
