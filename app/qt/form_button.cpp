#include "qt/form_button.h"

#include <QKeyEvent>

namespace rq {

void FormButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // The system's repeats of a held key click nothing: a cutter or a cash
    // drawer must not run again for as long as the key stays down.
    if (!event->isAutoRepeat())
        click();
}

}  // namespace rq
