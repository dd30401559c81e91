// A host that shows the screens: the factory installed and the main queue bound to Qt's loop.
#include <QApplication>

#include "orvid/OrvIdBuilder.h"
#include "orvid/OrvIdScreens.h"
#include "orvid/QtMainQueue.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orvid::OrvIdScreens::install();
    const bool bound = orvid::QtMainQueue::bind();
    orvid::QtMainQueue::unbind();
    return bound ? 0 : 1;
}
