#include "maintenance/form2.h"

#include "foundation/App.h"
#include "foundation/LaunchTexts.h"
#include "foundation/Placement.h"
#include "maintenance/DueTexts.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/ToolStart.h"
#include "maintenance/form5.h"
#include "maintenance/form9.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/ThreeD.h"

#include <QDir>
#include <QIcon>
#include <QPointer>

namespace kestrel {

using namespace forms;

namespace {

// Room kept around the controls when the window grows to hold them inside its frame.
constexpr double kMargin = 105;

void unloadSetupDialog(App& app)
{
    // The setup dialog lies above this folder: it is reached by name only.
    if (Form* setup = app.forms.find(QStringLiteral("Form3")))
        setup->unload();
}

} // namespace

Form2::Form2(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::FixedDialog, true, false, false, false);
    setCaption(QStringLiteral("Scan.Now"));
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("scan or bak form,"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/maintenance.xpm")));
    Move(3240, 2430, 4680, 2820);
    createControls();
}

void Form2::createControls()
{
    // clang-format off
    addControls({
      // control          name          in  left, top, width, height  caption           font                     tag                       fore        back  style                  picture              description
        {Label1,          "Label1",     {}, {450, 180, 2805, 690},    "Scandrive",      {"MS Sans Serif", 30},   {},                       {},         {},   Transparent | AutoSize},
        {Shape2,          "Shape2",     {}, {360, 780, 3075, 80}},
        {Label2,          "Label2",     {}, {180, 1050, 3720, 1065},  {},               {"MS Sans Serif", 12},   {},                       {},         {},   WordWrap | Transparent},
        {Shape1,          "Shape1",     {}, {3990, 315, 630, 1935}},
        {Picture1,        "Picture1",   {}, {4050, 630, 510, 510},    {},               {},                      "set time interval",      {},         {},   0,                     ":/icons/alarm.xpm", "Set the interval"},
        {Picture3,        "Picture3",   {}, {4050, 1470, 510, 510},   {},               {},                      "log of scans or baks",   {},         {},   0,                     ":/icons/log.xpm",   "Show the log"},
        {{Command3D1, 0}, "Command3D1", {}, {315, 2205, 960, 435},    "UPDATE",         {"MS Sans Serif", 8.25}, "do the action and log",  {255, 0, 0}},
        {{Command3D1, 1}, "Command3D1", {}, {1470, 2205, 1380, 435},  "Skip this Time", {"MS Sans Serif", 8.25}, "log and skip the action"},
        {{Command3D1, 2}, "Command3D1", {}, {2940, 2205, 750, 435},   "Cancel",         {"MS Sans Serif", 8.25}, "cancel"},
    });
    // clang-format on
    // The message holds the backup set's name: text such as "<b>" is shown as it stands.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Command3D1(0)->setTabIndex(4);
    Command3D1(1)->setTabIndex(5);
    Command3D1(2)->setTabIndex(6);
    // Esc leaves the prompt as Cancel does.
    setCancelButton(Command3D1(2));

    Picture1->onClick = [this] { Picture1_Click(); };
    Picture1->onMouseMove = [this](int b, int s, double x, double y) {
        Picture1_MouseMove(b, s, x, y);
    };
    Picture3->onClick = [this] { Picture3_Click(); };
    Picture3->onMouseMove = [this](int b, int s, double x, double y) {
        Picture3_MouseMove(b, s, x, y);
    };
    for (auto [index, b] : Command3D1) {
        b->onClick = [this, index] { Command3D1_Click(index); };
        b->onMouseMove = [this, index](int button, int shift, double x, double y) {
            Command3D1_MouseMove(index, button, shift, x, y);
        };
    }
}

void Form2::Form_Load()
{
    // Inside its frame and caption bar the design size leaves the buttons half hidden and the
    // frame around the pictures cut: the window grows until its client area holds them.
    const double height = Command3D1(0)->Top() + Command3D1(0)->Height() + kMargin;
    if (ScaleHeight() < height)
        setHeight(Height() + height - ScaleHeight());
    const double width = Shape1->Left() + Shape1->Width() + kMargin / 2;
    if (ScaleWidth() < width)
        setWidth(Width() + width - ScaleWidth());

    Shared& shared = m_app.shared;
    m_job = jobForRunMode(shared.RunMode);
    shared.LogCount = 0;
    if (!m_job)
        return;
    const MaintenanceJob job = *m_job;
    MaintenanceLog log;
    const FileResult opened = log.open(m_app.platform.programDirectory(), jobInfo(job).logName);
    const bool readable = opened.ok();
    m_logFile = log.filePath();
    if (readable)
        shared.LogCount = promptRecordCount(log.size());

    setCaption(duePromptCaption(job));
    Label1->setCaption(duePromptTitle(job));
    const QString name = dueJobName(shared, job);
    shared.EditInterval = jobInterval(shared, job);
    const std::int16_t due = jobDue(shared, job);
    // The last record as the due check reads it: when it holds no date, no days have passed
    // since it, and the prompt says what is wrong instead.
    QByteArray last;
    if (readable && due != 0 && due != kNoRecordYet)
        last = log.record(dueCheckRecordCount(log.size()));
    const bool undated = !last.isEmpty() && !logDateOf(last, m_app.platform.now().date());
    const QString file = QFileInfo(m_logFile).fileName();
    if (readable && !undated) {
        showMessage(name, due);
        return;
    }
    // Not the prompt's own words, so in a smaller face to fit the file and the reason.
    Label2->setFont(makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    Label2->setCaption(readable ? undatedLogMessage(file, logRecordText(last))
                                : unreadableLogMessage(file, opened.problem));
}

void Form2::showMessage(const QString& name, std::int16_t due)
{
    // A job name that wraps onto more lines than the box has is shown a size or a few smaller;
    // a backup set too long even for the smallest is shortened in its middle, so that the
    // question always shows.
    const QFont design = makeFont(QStringLiteral("MS Sans Serif"), 12, true);
    const QSize room = Label2->contentsRect().size();
    constexpr int flags = Qt::TextWordWrap;
    QString shown = name;
    QString text = dueMessage(shown, due);
    QFont font = fittedFont(design, text, room, flags);
    for (int width = QFontMetrics(font).horizontalAdvance(name);
         !textFits(font, text, room, flags) && width > 0; width -= room.width() / 8) {
        shown = QFontMetrics(font).elidedText(name, Qt::ElideMiddle, width);
        text = dueMessage(shown, due);
    }
    Label2->setFont(font);
    Label2->setCaption(text);
}

void Form2::failed(const QString& text)
{
    m_app.platform.messageBox(this, text, kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
}

bool Form2::saveInterval()
{
    Shared& shared = m_app.shared;
    const MaintenanceJob job = *m_job;
    if (!m_app.settings.WriteSetting(QStringLiteral("Startup"), jobInfo(job).intervalKey,
                                     QString::number(shared.EditInterval)))
        return false; // the settings store has told the user which file and why
    jobInterval(shared, job) = shared.EditInterval;
    return true;
}

bool Form2::appendRecord()
{
    Shared& shared = m_app.shared;
    MaintenanceLog log;
    const FileResult opened = log.open(m_app.platform.programDirectory(), jobInfo(*m_job).logName);
    const MaintenanceLog::Appended appended = opened.ok()
                                                  ? log.append(shared.LogRecord.LogDate.toLatin1())
                                                  : MaintenanceLog::Appended{0, opened.problem};
    m_logFile = log.filePath();
    if (appended.ok()) {
        shared.LogCount = appended.number;
        m_appended = appended.number;
        return true;
    }
    failed(QStringLiteral("The date could not be logged.\n\nThe log %1 cannot be written: %2")
               .arg(QDir::toNativeSeparators(log.filePath()), appended.problem));
    return false;
}

void Form2::takeBackRecord()
{
    MaintenanceLog log;
    if (log.open(m_app.platform.programDirectory(), jobInfo(*m_job).logName).ok() &&
        log.takeBack(m_appended, m_app.shared.LogRecord.LogDate.toLatin1()).ok())
        m_app.shared.LogCount = m_appended - 1;
}

void Form2::Command3D1_Click(int index)
{
    // A click that arrives while the pending events of an earlier one run is dropped, so a
    // double click logs and runs once.
    if (m_busy || isUnloaded())
        return;
    if (index == 2 || !m_job) {
        unload();
        return;
    }
    m_busy = true;
    QPointer<Form2> self(this);
    auto done = [&self] {
        if (self)
            self->m_busy = false;
    };
    Shared& shared = m_app.shared;
    Platform& platform = m_app.platform;
    const MaintenanceJob job = *m_job;
    shared.LogRecord.LogDate = QString::fromLatin1(logRecordOf(platform.now().date()));
    if (!saveInterval())
        return done();

    QString tool;
    ToolCommand command;
    if (index == 0) {
        if (job == MaintenanceJob::Scan &&
            platform.messageBox(this, kScanConfirmText, kScanConfirmTitle, MessageIcon::Stop,
                                MessageButtons::OkCancel) != MessageResult::Ok)
            return done();
        // Checked before anything is logged, so that a missing tool is not recorded as run.
        command = toolCommand(job, jobBackupSet(shared, job));
        tool = findTool(
            platform.programDirectory(),
            [&platform](const QString& name) { return platform.findExecutable(name); },
            command.program);
        if (tool.isEmpty()) {
            platform.beep();
            platform.messageBox(this, kLaunchFailedText, kLaunchFailedTitle, MessageIcon::None,
                                MessageButtons::Ok);
            return done();
        }
        if (job == MaintenanceJob::BackupA)
            unloadSetupDialog(m_app);
    }

    if (!self || !appendRecord())
        return done();
    platform.yield();
    if (!self)
        return;

    if (index == 0) {
        QString error;
        if (!platform.startProgram(tool, command.arguments, platform.programDirectory(), &error)) {
            // The tool did not run after all: the record just written is taken back.
            takeBackRecord();
            platform.beep();
            platform.messageBox(this, kLaunchFailedText, kLaunchFailedTitle, MessageIcon::None,
                                MessageButtons::Ok);
            return done();
        }
    }
    done();
    unload();
    unloadSetupDialog(m_app);
}

void Form2::Picture1_Click()
{
    auto* dialog = m_app.forms.load<Form5>(m_app);
    if (dialog->isUnloaded())
        return;
    PlaceForm(m_app, *dialog);
    dialog->showModal();
}

void Form2::Picture3_Click()
{
    auto* viewer = m_app.forms.load<Form8>(m_app);
    if (viewer->isUnloaded())
        return;
    PlaceForm(m_app, *viewer);
    viewer->showModal();
}

void Form2::Form_MouseMove(int, int, double, double)
{
    setCaption(duehelp::Form);
}

void Form2::Command3D1_MouseMove(int index, int, int, double, double)
{
    static const QString* const texts[] = {&duehelp::Update, &duehelp::Skip, &duehelp::Cancel};
    setCaption(*texts[index]);
}

void Form2::Picture1_MouseMove(int, int, double, double)
{
    setCaption(duehelp::Picture1);
}

void Form2::Picture3_MouseMove(int, int, double, double)
{
    setCaption(duehelp::Picture3);
}

void runDuePrompt(App& app, const QString& runMode)
{
    // One prompt at a time: it is modal, so a second opener can only be a stray event.
    if (app.forms.exists(QString::fromLatin1(Form2::kFormName)) || !jobForRunMode(runMode))
        return;
    app.shared.RunMode = runMode;
    auto* prompt = app.forms.load<Form2>(app);
    if (prompt->isUnloaded())
        return;
    PlaceForm(app, *prompt);
    prompt->showModal();
}

} // namespace kestrel
