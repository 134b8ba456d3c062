/*
 * Runs a handler, shows the text of any exception it throws in a message box, and reports whether
 * the handler finished.
 */
#include "common/errorreport.h"

#include "common/dialogs.h"

bool guarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        dialogs().message(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().message(QStringLiteral("Unknown error"));
    }
    return false;
}
