#include "gui/dialogs/viewfile.h"

#include "core/platform/errors.h"
#include "core/platform/files.h"
#include "core/support/fileutils.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"
#include "gui/mainwindow/fonts.h"
#include "gui/mainwindow/local_text.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include <QVBoxLayout>
#include <algorithm>

namespace gryndle {

namespace {

QFrame* LoweredPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

constexpr std::size_t PartSize = 256 * 1024;

std::string FileBytes(const std::string& path) {
    std::string bytes;
    try {
        platform::InputFile file(path);
        std::string block(1 << 20, '\0');
        while (std::size_t got = file.Read(block.data(), block.size()))
            bytes.append(block, 0, got);
    } catch (const EInOutError&) {
        throw EFOpenError(path);
    }
    return bytes;
}

} // namespace

TViewFileDialog::TViewFileDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewFileDialog");
    // A sizeable window without any caption-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(SystemFont());
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MemoPanel = LoweredPanel(this, "MemoPanel");
    layout->addWidget(MemoPanel, 1);
    ButtonPanel = LoweredPanel(this, "ButtonPanel");
    ButtonPanel->setFixedHeight(41);
    layout->addWidget(ButtonPanel);

    Memo = new QPlainTextEdit(MemoPanel);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setFocusPolicy(Qt::NoFocus);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* memoLayout = new QVBoxLayout(MemoPanel);
    memoLayout->setContentsMargins(1, 1, 1, 1);
    memoLayout->addWidget(Memo);

    OKButton = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(0, 8, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    loader_.setInterval(0);
    connect(&loader_, &QTimer::timeout, this, &TViewFileDialog::LoadMore);
    ButtonPanel->installEventFilter(this);

    resize(600, 464);
    CentreOnScreen(this);
}

void TViewFileDialog::Prepare(const std::string& path) {
    setWindowTitle("<" + Local(CleanUpper(FitPath(40, path))) + ">");
    if (!PlainFileExists(path))
        return;
    pending_ = FileBytes(path);
    pendingAt_ = 0;
    Memo->setPlainText(NextPart());
    if (pendingAt_ < pending_.size())
        loader_.start();
}

// The next part of the file, ending after a line feed so that no CR LF is cut,
// with its CR LF, LF and CR line breaks taken as line ends.
QString TViewFileDialog::NextPart() {
    std::size_t end = std::min(pending_.size(), pendingAt_ + PartSize);
    if (end < pending_.size()) {
        std::size_t lineFeed = pending_.find('\n', end);
        end = lineFeed == std::string::npos ? pending_.size() : lineFeed + 1;
    }
    QString text = Local(pending_.substr(pendingAt_, end - pendingAt_));
    pendingAt_ = end;
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

void TViewFileDialog::LoadMore() {
    QTextCursor end(Memo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(NextPart());
    if (pendingAt_ >= pending_.size()) {
        loader_.stop();
        std::string().swap(pending_);
    }
}

void TViewFileDialog::ButtonPanelResize() {
    OKButton->move((ButtonPanel->width() - OKButton->width()) / 2, OKButton->y());
}

bool TViewFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ButtonPanel && event->type() == QEvent::Resize)
        ButtonPanelResize();
    return QDialog::eventFilter(watched, event);
}

void ViewFile(const std::string& path) {
    TViewFileDialog dialog;
    dialog.Prepare(path);
    dialog.exec();
}

} // namespace gryndle
