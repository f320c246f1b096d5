#pragma once

#include <QPushButton>

namespace rq {

// A push button that Enter clicks, as Space does, while it has the focus:
// once per press, however long the key is held; it is never a default
// button. The arrow keys already move the focus along the tab order, as
// Qt's buttons do.
class FormButton : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace rq
