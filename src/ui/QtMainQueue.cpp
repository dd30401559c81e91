#include "ui/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace orvid {

bool QtMainQueue::bind(dispatch::MainQueue& queue) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return false;
    // Posting to the application object is safe from any thread; the task runs on its thread.
    queue.bind([app](dispatch::MainQueue::Task task) {
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
    });
    return true;
}

void QtMainQueue::unbind(dispatch::MainQueue& queue) { queue.unbind(); }

}  // namespace orvid
