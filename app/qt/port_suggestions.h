#pragma once

#include <vector>

#include <QObject>

#include "port_help/present_ports.h"

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace rq {

// The list of the ports present now, under the port field. Down or Alt+Down
// in the field looks them up and opens it; while it is open, the arrows move
// in it, typing edits the field and keeps the lines that hold its text,
// Enter or a click puts exactly the chosen port's name in the field, Escape
// (or a click elsewhere, the focus leaving the field, the window moving)
// closes it, and Tab closes it and moves on. With the
// list closed, the field is an ordinary edit: every other key keeps its
// meaning. The list belongs to the field.
class PortSuggestions : public QObject {
    Q_OBJECT

public:
    PortSuggestions(QLineEdit* field, PortLookup lookup);

    bool IsOpen() const;
    void Open();
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FieldKey(const QKeyEvent& key);
    bool ListKey(QKeyEvent& key);
    void Fill(bool filtered);
    void Place();
    void Choose(QListWidgetItem* item);

    QLineEdit* field_;
    PortLookup lookup_;
    std::vector<PresentPort> ports_;
    QListWidget* list_;
};

}  // namespace rq
