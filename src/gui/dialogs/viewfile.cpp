#include "gui/dialogs/viewfile.h"

#include "core/support/fileutils.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"
#include "gui/mainwindow/fonts.h"
#include "gui/platform/local_text.h"

#include <QEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWindow>

#include <new>

namespace gryndle {

namespace {

// The window's outer size, frame included.
constexpr int OuterWidth = 600;
constexpr int OuterHeight = 464;

// The longest run of characters kept in one block of the text: a longer line
// goes on in the next block. The text box lays out a block without blanks in
// time that grows with the square of its length; with word wrap on, the break
// barely shows.
constexpr qsizetype MaxBlockLength = 16 * 1024;

QFrame* LoweredPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// The text with a line break put wherever a line would grow beyond
// MaxBlockLength; column counts the characters of the line still open before it.
QString BreakLongLines(QString text, qsizetype& column) {
    QString broken;
    qsizetype copied = 0;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), from);
        qsizetype stop = lineEnd < 0 ? text.size() : lineEnd;
        while (column + (stop - from) > MaxBlockLength) {
            qsizetype at = from + (MaxBlockLength - column);
            if (at > from && text.at(at - 1).isHighSurrogate())
                --at;
            broken.append(QStringView(text).mid(copied, at - copied));
            broken.append(QLatin1Char('\n'));
            copied = from = at;
            column = 0;
        }
        if (lineEnd < 0) {
            column += stop - from;
            break;
        }
        column = 0;
        from = lineEnd + 1;
    }
    if (broken.isEmpty())
        return text;
    broken.append(QStringView(text).mid(copied));
    return broken;
}

// Control characters other than the tab shown by their pictures (U+2400 on):
// the text box gives them no width, so that a file of zero bytes would put
// every block on the screen at once, each laid out.
void ShowControlCharacters(QString& text) {
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            c = QChar(static_cast<char16_t>(0x2400 + c.unicode()));
    }
}

} // namespace

TViewFileDialog::TViewFileDialog(QWidget* parent, std::uint64_t textCeiling)
    : QDialog(parent), textCeiling_(textCeiling) {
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
    Memo->setUndoRedoEnabled(false);
    // Out of the tab order, yet a click gives it the focus for the keyboard and the clipboard.
    Memo->setFocusPolicy(Qt::ClickFocus);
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

    resize(OuterWidth, OuterHeight);
    CentreOnScreen(this);
}

TViewFileDialog::~TViewFileDialog() = default;

void TViewFileDialog::Prepare(const std::string& path) {
    setWindowTitle("<" + Local(CleanUpper(FitPath(40, path))) + ">");
    if (!PlainFileExists(path))
        return;
    text_ = std::make_unique<TViewerText>(path, textCeiling_);
    decoder_ = QStringDecoder(QStringDecoder::System);
    column_ = 0;
    std::string part;
    if (text_->NextPart(part)) {
        Memo->setPlainText(NextText(part));
        loader_.start();
    } else {
        Memo->clear();
        FinishLoading();
    }
}

// The part in the local code page (a character cut between two parts is
// decoded whole with the next), ready for the text box.
QString TViewFileDialog::NextText(const std::string& part) {
    QString text = decoder_.decode(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
    ShowControlCharacters(text);
    return BreakLongLines(std::move(text), column_);
}

void TViewFileDialog::LoadMore() {
    QString more;
    try {
        std::string part;
        bool read = false;
        try {
            read = text_->NextPart(part);
            if (read)
                more = NextText(part);
        } catch (const std::bad_alloc&) {
            // Out of memory below the ceiling: the text ends here and says so.
            text_->StopHere();
            read = false;
        }
        if (!read) {
            FinishLoading();
            return;
        }
    } catch (...) {
        loader_.stop();
        text_.reset();
        throw;
    }
    QTextCursor end(Memo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(more);
}

void TViewFileDialog::FinishLoading() {
    loader_.stop();
    QTextCursor end(Memo->document());
    end.movePosition(QTextCursor::End);
    // A character the text stops in the middle of shows as the decoder's
    // replacement, as in a text decoded whole: a line feed, which no character
    // goes on with, makes the decoder give it up (some decoders take the line
    // feed along with it).
    QString rest = decoder_.decode(QByteArrayView("\n", 1));
    if (rest.endsWith(QLatin1Char('\n')))
        rest.chop(1);
    if (!rest.isEmpty()) {
        column_ += rest.size();
        end.insertText(rest);
    }
    if (text_->GoesOn()) {
        if (column_ > 0)
            end.insertBlock();
        end.insertText(QString(QChar(0x2026)) + QLatin1Char(' ') +
                       Local(FileGoesOnText(text_->Shown(), text_->FileSize())));
    }
    text_.reset();
}

void TViewFileDialog::ButtonPanelResize() {
    OKButton->move((ButtonPanel->width() - OKButton->width()) / 2, OKButton->y());
}

bool TViewFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ButtonPanel && event->type() == QEvent::Resize)
        ButtonPanelResize();
    return QDialog::eventFilter(watched, event);
}

void TViewFileDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitOuterSize();
}

// Some window systems tell the frame only after the window is shown, by moving it.
void TViewFileDialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible())
        FitOuterSize();
}

void TViewFileDialog::FitOuterSize() {
    const QWindow* window = windowHandle();
    if (window == nullptr)
        return;
    QMargins frame = window->frameMargins();
    // Once fitted to a known frame, the size is the user's.
    if (fittedFrame_ && (!fittedFrame_->isNull() || *fittedFrame_ == frame))
        return;
    fittedFrame_ = frame;
    resize(OuterWidth - frame.left() - frame.right(), OuterHeight - frame.top() - frame.bottom());
    if (const QScreen* screen = window->screen()) {
        QRect outer(0, 0, OuterWidth, OuterHeight);
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
}

void ViewFile(const std::string& path) {
    TViewFileDialog dialog;
    dialog.Prepare(path);
    dialog.exec();
}

} // namespace gryndle
