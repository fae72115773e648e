#include "gui/dialogs/file_viewer.h"

#include "core/support/fileutils.h"
#include "core/support/pathutils.h"
#include "core/support/strutils.h"
#include "gui/platform/local_text.h"
#include "gui/widgets/fonts.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <new>

namespace gryndle {

namespace {

// The window's outer size, frame included.
constexpr int OuterWidth = 600;
constexpr int OuterHeight = 464;

// The text box lays out the blocks a part changes: a part that only added to
// the open block would have it laid out whole again, so a part of a long line
// always reaches into the next block.
constexpr std::size_t SmallestPartBytes = 2 * ViewerBlockLength;
constexpr std::size_t SmallestPartLines = 256;

// The first parts are small, so that the first text shows at once; they grow while they are quick.
TViewerPace FirstPace() {
    return TViewerPace(SmallestPartBytes, ViewerPartSize, SmallestPartLines, ViewerPartLines);
}

QFrame* LoweredPanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

// Fails with std::bad_alloc unless the given bytes can be had at once. The
// text box does not survive an allocation that fails inside it, so it is given
// a part only when there is room for what the part may make it take.
void EnsureRoom(std::uint64_t bytes) {
    // Stored where the compiler must assume it is read, so the allocation is really made.
    static void* volatile probe = nullptr;
    probe = ::operator new(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, SIZE_MAX / 2)));
    ::operator delete(probe);
    probe = nullptr;
}

// Gives back the layout memory of the blocks from the given one on, all but
// the last, which the next part goes on. The text box keeps the glyphs of
// every block it shapes, some 20 bytes a character, and shapes the blocks a
// part adds to place the end of the text; a block without lines is laid out
// again when it is next shown.
void ReleaseLayouts(QTextBlock block) {
    for (; block.isValid() && block.next().isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (layout == nullptr)
            continue;
        layout->setCacheEnabled(false);
        layout->beginLayout();
        layout->endLayout();
    }
}

} // namespace

FileViewer::FileViewer(QWidget* parent, std::uint64_t textCeiling)
    : QDialog(parent), textCeiling_(textCeiling), pace_(FirstPace()) {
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
    connect(&loader_, &QTimer::timeout, this, &FileViewer::LoadMore);
    ButtonPanel->installEventFilter(this);

    resize(OuterWidth, OuterHeight);
    CentreOnScreen(this);
}

FileViewer::~FileViewer() = default;

void FileViewer::Prepare(const std::string& path) {
    setWindowTitle("<" + Local(CleanUpper(FitPath(40, path))) + ">");
    if (!PlainFileExists(path))
        return;
    text_ = std::make_unique<TViewerText>(path, textCeiling_);
    pace_ = FirstPace();
    decoder_ = QStringDecoder(QStringDecoder::System);
    blocks_ = TViewerBlocks();
    lastPartBlock_ = 0;
    Memo->clear();
    loader_.start();
    LoadMore();
}

// The part in the local code page (a character cut between two parts is
// decoded whole with the next).
QString FileViewer::NextText(const std::string& part) {
    return decoder_.decode(QByteArrayView(part.data(), static_cast<qsizetype>(part.size())));
}

QString FileViewer::Ready(const QString& text) {
    std::u16string ready = blocks_.Prepare(std::u16string_view(
        reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
    return QString::fromUtf16(ready.data(), static_cast<qsizetype>(ready.size()));
}

void FileViewer::LoadMore() {
    QElapsedTimer clock;
    clock.start();
    std::size_t partBytes = 0;
    try {
        try {
            std::string part;
            text_->SetPartSize(pace_.PartBytes(), pace_.PartLines());
            if (!text_->NextPart(part)) {
                FinishLoading();
                return;
            }
            const std::uint64_t units = blocks_.Units();
            const std::uint64_t blocks = blocks_.Blocks();
            const QString decoded = NextText(part);
            // Before the part is made ready: the text it holds back for the
            // next goes on the text where it stops for want of memory.
            EnsureRoom(ViewerHeadroom(units, blocks, static_cast<std::size_t>(decoded.size())));
            const QString more = Ready(decoded);
            partBytes = part.size();
            // A part of marks past their cut adds nothing.
            if (!more.isEmpty()) {
                QTextDocument* document = Memo->document();
                ReleaseLayouts(document->findBlockByNumber(lastPartBlock_));
                lastPartBlock_ = document->blockCount() - 1;
                QTextCursor end(document);
                end.movePosition(QTextCursor::End);
                end.insertText(more);
            }
        } catch (const std::bad_alloc&) {
            // Out of memory below the ceiling: the text ends here and says so.
            text_->StopHere();
            FinishLoading();
            return;
        }
    } catch (...) {
        loader_.stop();
        text_.reset();
        throw;
    }
    // The layout of the part's last block included.
    pace_.Measured(partBytes, static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

void FileViewer::FinishLoading() {
    loader_.stop();
    // A character the text stops in the middle of shows as the decoder's
    // replacement, as in a text decoded whole: a line feed, which no character
    // goes on with, makes the decoder give it up (some decoders take the line
    // feed along with it).
    QString rest = decoder_.decode(QByteArrayView("\n", 1));
    if (rest.endsWith(QLatin1Char('\n')))
        rest.chop(1);
    rest = Ready(rest);
    const std::u16string held = blocks_.TakeHeld();
    rest += QString::fromUtf16(held.data(), static_cast<qsizetype>(held.size()));
    if (text_->GoesOn()) {
        if (blocks_.Column() > 0)
            rest += QLatin1Char('\n');
        rest += QString(QChar(0x2026)) + QLatin1Char(' ') +
                Local(FileGoesOnText(text_->Shown(), text_->FileSize()));
    }
    // In one go: the text box lays out the last blocks after each change.
    if (!rest.isEmpty()) {
        QTextCursor end(Memo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(rest);
    }
    text_.reset();
}

void FileViewer::ButtonPanelResize() {
    OKButton->move((ButtonPanel->width() - OKButton->width()) / 2, OKButton->y());
}

bool FileViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ButtonPanel && event->type() == QEvent::Resize)
        ButtonPanelResize();
    return QDialog::eventFilter(watched, event);
}

void FileViewer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitOuterSize();
}

// Some window systems tell the frame only after the window is shown, by moving it.
void FileViewer::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible())
        FitOuterSize();
}

void FileViewer::FitOuterSize() {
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
    FileViewer dialog;
    dialog.Prepare(path);
    dialog.exec();
}

} // namespace gryndle
