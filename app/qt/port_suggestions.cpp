#include "qt/port_suggestions.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

namespace rq {

namespace {

constexpr int NameRole = Qt::UserRole;
constexpr int VisibleRows = 10;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::KeyboardModifiers Modifiers(const QKeyEvent& key)
{
    return key.modifiers() & ~Qt::KeypadModifier;
}

bool IsAltArrow(const QKeyEvent& key)
{
    return Modifiers(key) == Qt::AltModifier && (key.key() == Qt::Key_Down || key.key() == Qt::Key_Up);
}

}  // namespace

PortSuggestions::PortSuggestions(QLineEdit* field, PortLookup lookup)
    : QObject(field), field_(field), lookup_(std::move(lookup)), list_(new QListWidget(field))
{
    // A popup that never takes the focus: the field keeps it, and gets the
    // keys the list does not use, as a completer's popup does.
    list_->setWindowFlags(Qt::Popup);
    list_->setObjectName(field->objectName() + QStringLiteral("Suggestions"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFocusProxy(field);
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The line under the pointer is the current one, as in a drop-down list.
    list_->setMouseTracking(true);
    list_->installEventFilter(this);
    field->installEventFilter(this);
    field->window()->installEventFilter(this);
    connect(list_, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled)
            list_->setCurrentItem(item);
    });
    connect(list_, &QListWidget::itemClicked, this, &PortSuggestions::Choose);
    connect(field, &QLineEdit::textEdited, this, [this] {
        if (IsOpen())
            Fill(true);
    });
}

bool PortSuggestions::IsOpen() const { return list_->isVisible(); }

void PortSuggestions::Open()
{
    ports_ = lookup_ ? lookup_() : std::vector<PresentPort>();
    Fill(false);
    Place();
    list_->show();
}

void PortSuggestions::Close() { list_->hide(); }

bool PortSuggestions::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (watched == field_ && !IsOpen())
            return FieldKey(key);
        return watched == list_ && ListKey(key);
    }
    case QEvent::MouseButtonPress:
        // While open the list has the mouse: a press anywhere else reaches
        // the list itself, which an item view does not close by itself.
        if (watched == list_ && !list_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            Close();
            return true;
        }
        return false;
    case QEvent::FocusOut:
        // The list opening takes the focus away for a popup; anything else
        // taking it from the field closes the list.
        if (watched == field_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            Close();
        return false;
    case QEvent::Move:
        if (watched == field_->window())
            Close();
        return false;
    default:
        return false;
    }
}

bool PortSuggestions::FieldKey(const QKeyEvent& key)
{
    const bool opens = key.key() == Qt::Key_Down &&
                       (Modifiers(key) == Qt::NoModifier || Modifiers(key) == Qt::AltModifier);
    if (opens)
        Open();
    return opens;
}

bool PortSuggestions::ListKey(QKeyEvent& key)
{
    if (IsAltArrow(key) || key.key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QListWidgetItem* item = list_->currentItem(); item && item->flags() & Qt::ItemIsEnabled)
            Choose(item);
        else
            Close();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;  // the list moves
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        Close();
        break;
    default:
        break;
    }
    // Everything else is the field's: typing, the cursor keys, Tab.
    QApplication::sendEvent(field_, &key);
    return true;
}

void PortSuggestions::Fill(bool filtered)
{
    list_->clear();
    const std::string typed = field_->text().toLocal8Bit().toStdString();
    const std::vector<PresentPort> shown = filtered ? MatchingPorts(ports_, typed) : ports_;
    int current = 0;
    for (const PresentPort& port : shown) {
        auto* item = new QListWidgetItem(FromUtf8(SuggestionLine(port)), list_);
        item->setData(NameRole, FromUtf8(port.name));
        if (QString::compare(FromUtf8(port.name), field_->text(), Qt::CaseInsensitive) == 0)
            current = list_->count() - 1;
    }
    if (shown.empty()) {
        auto* item = new QListWidgetItem(ports_.empty() ? QStringLiteral("nenhuma porta encontrada")
                                                        : QStringLiteral("nenhuma porta com esse texto"),
                                         list_);
        item->setFlags(Qt::NoItemFlags);
    } else {
        list_->setCurrentRow(current);
    }
}

// Under the field, as wide as its longest line (the field is narrow), above
// it where the screen has no room below. Place and size stay while typing
// filters the lines, so the list does not jump as one types (and a popup
// resized while shown was left undrawn on an X server without a window
// manager).
void PortSuggestions::Place()
{
    const int frame = 2 * list_->frameWidth();
    const int rows = std::min(list_->count(), VisibleRows);
    const int height = rows * std::max(list_->sizeHintForRow(0), 1) + frame;
    const int scrollBar = list_->count() > VisibleRows ? list_->verticalScrollBar()->sizeHint().width() : 0;
    int width = std::max(field_->width(), list_->sizeHintForColumn(0) + frame + scrollBar + 4);

    QPoint at = field_->mapToGlobal(QPoint(0, field_->height()));
    if (const QScreen* screen = field_->screen()) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width());
        if (at.y() + height > room.bottom() + 1)
            at.setY(field_->mapToGlobal(QPoint(0, 0)).y() - height);
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width)));
    }
    list_->setGeometry(QRect(at, QSize(width, height)));
}

void PortSuggestions::Choose(QListWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    field_->setText(item->data(NameRole).toString());
    Close();
}

}  // namespace rq
