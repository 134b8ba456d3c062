/*
 * Converts the message to UTF-8 so that text() gives it back unchanged.
 */
#include "common/zorlerror.h"

ZorlError::ZorlError(const QString& message) : std::runtime_error(message.toStdString()) {}
