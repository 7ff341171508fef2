/*
 * Queues one zero-delay timer on the application object; `pending` merges repeated calls, and
 * without an application nothing is queued.
 */
#include "common/FreedMemory.h"

#include <QCoreApplication>
#include <QTimer>
#include <malloc.h>

void ReturnFreedMemorySoon() {
    static bool pending = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (pending || !app)
        return;
    pending = true;
    QTimer::singleShot(0, app, [] {
        pending = false;
        malloc_trim(0);
    });
}
