// The display of the selected message: its name, log line, header, body and
// envelope, and whether it can be relayed or archived.

#include "core/platform/errors.h"
#include "core/review/envelope_name.h"
#include "core/review/error_detail.h"
#include "core/review/log_line_layout.h"
#include "core/review/message_pair.h"
#include "core/support/fileutils.h"
#include "core/support/strutils.h"
#include "gui/main_window/main_window.h"
#include "gui/platform/local_text.h"
#include "gui/review/review_additions.h"
#include "gui/widgets/bounded_text.h"
#include "gui/widgets/fonts.h"
#include "gui/widgets/whole_text.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace gryndle {

namespace {

const QString LogEntryCaption = QStringLiteral("Log File Entry: ");
const char* const NoEnvelopeCaption = "(no envelope)";

// What the display keeps of a message pair, cut lines marked in the local code page.
const TShownLimits& ShownLimits() {
    static const TShownLimits limits{.CutMark = LocalCutMark()};
    return limits;
}

// Each line one block of the pane, as the layout would show it in one line.
void ShowLines(QPlainTextEdit* memo, const std::vector<std::string>& lines, const TLineBounds& bounds) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines)
        texts.append(ShownLine(Local(line), bounds));
    memo->setPlainText(texts.join(QLatin1Char('\n')));
}

// The header is the sender's to write, the mail server's and the relays' lines
// among it: a directional control shows, so it reorders no text after it.
const TLineBounds HeaderPaneBounds{};
// The body is read in its own order, each line a paragraph of its own.
const TLineBounds BodyPaneBounds{.ShowDirectionalControls = false};

} // namespace

void MainWindow::ShowNoSelection() {
    SetCaption(CurrentMessageLabel, QStringLiteral("Current Message:"));
    SetWholeTextTip(CurrentMessageLabel, QString());
    LogFileEntryLabel->setText(QStringLiteral("Log File Entry:"));
    SetWholeTextTip(LogFileEntryLabel, LogFileEntryLabel->text());
    LogFileEntryLabel2->clear();
    SetWholeTextTip(LogFileEntryLabel2, QString());
    SetCutCaption(SubjectLabel, QStringLiteral("Subject:"));
    SetCutCaption(ToLabel, QStringLiteral("To:"));
    SetCutCaption(FromLabel, QStringLiteral("From:"));
    SetCutCaption(SMTPToLabel, QStringLiteral("RCPT TO:"));
    SetCutCaption(SMTPFromLabel, QStringLiteral("MAIL FROM:"));
    AntiRelayLine.clear();
    HeaderMemo->clear();
    MessageMemo->clear();
    CurrentMessage.clear();
    SetMessageButtonsEnabled(false);
}

void MainWindow::LayOutLogLine(const std::string& line) {
    QFontMetrics metrics(LogFileEntryLabel->font());
    LogFileEntryLabel2->move(LogFileEntryLabel->x() + metrics.horizontalAdvance(LogEntryCaption),
                             LogFileEntryLabel2->y());
    const QString whole = LogEntryCaption + Local(line);
    const QString text = ShownLine(whole);
    std::size_t fits = FittingPrefixLength(
        static_cast<std::size_t>(text.size()), LogFileEntryLabel->width(), [&](std::size_t length) {
            return metrics.horizontalAdvance(text.left(static_cast<qsizetype>(length)));
        });
    LogFileEntryLabel->setText(text.left(static_cast<qsizetype>(fits)));
    // What goes beyond the second label is cut off at its edge: it keeps no more than any width shows.
    LogFileEntryLabel2->setText(FittedText(metrics, text.mid(static_cast<qsizetype>(fits)), MaxCaptionWidth));
    for (QLabel* part : {LogFileEntryLabel, LogFileEntryLabel2})
        SetWholeTextTip(part, whole);
}

void MainWindow::ShowSelectedMessage() {
    int position = additions_->SelectedPosition();
    if (position < 0) {
        ShowNoSelection();
        return;
    }
    if (static_cast<std::size_t>(position) >= MessageNames.size())
        throw EListError(position);
    const std::string name = MessageNames[static_cast<std::size_t>(position)];
    // Until the display is complete, no message is the target of a disposition.
    CurrentMessage.clear();
    AntiRelayLine.clear();
    SetMessageButtonsEnabled(false);

    SetCaption(CurrentMessageLabel, "Current Message: <" + Local(name) + ">");
    SetWholeTextTip(CurrentMessageLabel, QString());
    // Read back from the log: the index holds no line text.
    const std::optional<TLogLine> logLine = ConcerningFile(FileAt(Settings.LogFile), [&] {
        return LogIndex.FindLine(UpperAscii(ListedName(name)), ShownLimits().LineLength);
    });
    LayOutLogLine(logLine ? logLine->Shown(ShownLimits().CutMark) : std::string());

    HeaderMemo->setPlainText(QStringLiteral(" "));
    MessageMemo->setPlainText(QStringLiteral(" "));
    SetCutCaption(SubjectLabel, QStringLiteral("Subject:"));
    SetCutCaption(SMTPToLabel, QStringLiteral("RCPT TO:"));
    SetCutCaption(SMTPFromLabel, QStringLiteral("MAIL FROM:"));
    SetCutCaption(ToLabel, QStringLiteral("To:"));
    SetCutCaption(FromLabel, QStringLiteral("From:"));

    const std::string messageFile = Settings.TrashDirectory + name;
    TMessageContent content = ConcerningFile({name, Settings.TrashDirectory},
                                             [&] { return ReadMessageFile(messageFile, ShownLimits()); });
    if (!additions_->ShowDecodedHeader(HeaderMemo, content.HeaderLines))
        ShowLines(HeaderMemo, content.HeaderLines, HeaderPaneBounds);
    ShowLines(MessageMemo, content.BodyLines, BodyPaneBounds);
    for (auto [label, line] : {std::pair{SubjectLabel, &content.Subject}, std::pair{ToLabel, &content.To},
                               std::pair{FromLabel, &content.From}}) {
        if (!line->empty())
            additions_->ShowHeaderCaption(label, *line);
    }

    // Which spelling of the envelope was read, and any other that stands: a stranger's planted one shows.
    const std::vector<std::string> envelopes = EnvelopeSpellings(Settings.TrashDirectory, name);
    const std::string envelopeName = EnvelopeName(Settings.TrashDirectory, name);
    std::string envelopeTip = "Envelope: " + envelopeName;
    if (envelopes.size() > 1)
        envelopeTip += "\nMore than one envelope stands; Relay and Archive refuse to pick one:";
    for (std::size_t i = 1; i < envelopes.size(); ++i)
        envelopeTip += " " + envelopes[i];
    SetWholeTextTip(CurrentMessageLabel, Local(envelopeTip));
    TEnvelope envelope;
    try {
        envelope = ReadEnvelopeFile(Settings.TrashDirectory + envelopeName, ShownLimits());
    } catch (const EInOutError& error) {
        // A message whose envelope is gone is shown and stays the target of
        // Delete and Archive, which need none: it would otherwise stall every refresh.
        if (error.ErrorCode() != oscode::FileNotFound)
            throw EDetailedError(error.what(),
                                 FileErrorDetail(error.ErrorCode(), {envelopeName, Settings.TrashDirectory}));
        envelope.SMTPFrom += " " + std::string(NoEnvelopeCaption);
        envelope.SMTPTo += " " + std::string(NoEnvelopeCaption);
    }
    SetCutCaption(SMTPFromLabel, Local(envelope.SMTPFrom));
    SetCutCaption(SMTPToLabel, Local(envelope.SMTPTo));

    DeleteButton->setEnabled(true);
    ViewButton->setEnabled(true);
    TransferButton->setEnabled(DirIsWritable(Settings.RelayDirectory));
    ArchiveButton->setEnabled(DirIsWritable(Settings.ArchiveDirectory));
    AntiRelayLine = content.AntiRelay;
    CurrentMessage = name;
}

} // namespace gryndle
