/*
 * Installs, at most once, a Qt message handler that passes critical and fatal messages to the
 * handler before it and drops the rest, unless QT_LOGGING_RULES is non-empty.
 */
#include "toolkit_log.h"

#include <QtGlobal>

#include <cstdlib>

namespace pm {
namespace {

QtMessageHandler toolkitHandler = nullptr;

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        toolkitHandler(type, context, message);
}

} // namespace

void quietToolkitLog() {
    const char* rules = std::getenv("QT_LOGGING_RULES");
    if (toolkitHandler || (rules && *rules))
        return;
    toolkitHandler = qInstallMessageHandler(onMessage);
}

} // namespace pm
