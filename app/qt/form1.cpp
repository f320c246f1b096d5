#include "qt/form1.h"

#include <cstring>
#include <string>
#include <utility>

#include <QLabel>
#include <QVariant>

#include "mainicon.xpm"
#include "port_help/port_diagnosis.h"
#include "printer/commands.h"
#include "printer/test_receipt.h"
#include "qt/application.h"
#include "qt/port_suggestions.h"
#include "ui_form1.h"

namespace rq {

namespace {

// A form's font holds its size in points only; the stored form gives the
// heights in pixels, as they were designed, in a property of their own. Set
// on a control's font, a height reaches every child that sets none itself.
void ApplyFontPixelSizes(QWidget* form)
{
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* widget : widgets) {
        const QVariant pixels = widget->property("fontPixelSize");
        if (!pixels.isValid())
            continue;
        QFont font = widget->font();
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
}

// Rich text, so that a long name stays on one line and a name that looks
// like markup is shown as typed.
QString PortToolTip(const QString& field)
{
    const std::string hint = PortNameHint(ReadPortName(field.toLocal8Bit().toStdString()));
    QString text = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size())).toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style='white-space:pre'>") + text + QStringLiteral("</p>");
}

}  // namespace

QPixmap FormPixmap(const char* name)
{
    if (std::strcmp(name, "MAINICON") == 0)
        return QPixmap(mainicon);
    return QPixmap();
}

TForm1::TForm1(QWidget* parent, PortLookup lookup)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TForm1>()), m_lookup(std::move(lookup))
{
    m_ui->setupUi(this);
    ApplyFontPixelSizes(this);

    // Labels size themselves to their text, in whatever font stands in for
    // the form's; they keep their place.
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();

    const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
        {m_ui->Button1, &TForm1::Button1Click}, {m_ui->Button2, &TForm1::Button2Click},
        {m_ui->Button3, &TForm1::Button3Click}, {m_ui->Button4, &TForm1::Button4Click},
        {m_ui->Button5, &TForm1::Button5Click}, {m_ui->Button6, &TForm1::Button6Click},
    };
    // The detail is asked after the failure, of the facts it carries.
    const auto detail = [this](const EInOutError& error) { return PortDiagnosis(error, m_lookup); };
    for (const auto& [button, handler] : clicks)
        connect(button, &QPushButton::clicked, this,
                [this, handler = handler, detail] { CallHandler([&] { (this->*handler)(); }, detail); });

    new PortSuggestions(m_ui->Edit1, m_lookup);  // the field owns its list
    const auto showName = [this] { m_ui->Edit1->setToolTip(PortToolTip(m_ui->Edit1->text())); };
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, showName);
    showName();
}

TForm1::~TForm1() = default;

// The field's text as typed, in the system's narrow encoding.
std::string TForm1::PortName() const { return m_ui->Edit1->text().toLocal8Bit().toStdString(); }

void TForm1::Button1Click() { PrintTestReceipt(PortName()); }
void TForm1::Button2Click() { SendBeep(PortName()); }
void TForm1::Button3Click() { SendFeed(PortName()); }
void TForm1::Button4Click() { SendCut(PortName()); }
void TForm1::Button5Click() { SendDrawerPulse(PortName()); }
void TForm1::Button6Click() { SendSelfTest(PortName()); }

}  // namespace rq
