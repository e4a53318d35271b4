// The due prompt.
#pragma once

#include "maintenance/Schedule.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"

#include <optional>

namespace kestrel {

struct App;

namespace forms {
class Command3D;
class Label;
class PictureBox;
class Shape;
} // namespace forms

// The due prompt: asks what to do about the maintenance job of RunMode. "UPDATE" runs the
// job's tool and logs the day, "Skip this Time" logs the day only, "Cancel" leaves. Both of
// the first two save the interval, edited through the interval dialog. The job's log is opened
// for each read and each write and closed again, so that what another program wrote to it,
// or a log that could not be written a moment ago, is taken as it is at that moment.
class Form2 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form2";

    explicit Form2(App& app);

    forms::Label* Label1;
    forms::Shape* Shape2;
    forms::Label* Label2;
    forms::Shape* Shape1;
    forms::PictureBox* Picture1;
    forms::PictureBox* Picture3;
    forms::ControlArray<forms::Command3D> Command3D1;

    void Command3D1_Click(int index);
    void Command3D1_MouseMove(int index, int button, int shift, double x, double y);
    void Picture1_Click();
    void Picture1_MouseMove(int button, int shift, double x, double y);
    void Picture3_Click();
    void Picture3_MouseMove(int button, int shift, double x, double y);

    // The job the prompt was opened for; nothing for a RunMode that names none.
    std::optional<MaintenanceJob> job() const { return m_job; }
    // The job's log file, as found when the prompt loaded or last wrote it.
    QString logFile() const { return m_logFile; }

protected:
    void Form_Load() override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    void createControls();
    bool saveInterval();
    bool appendRecord();
    void takeBackRecord();
    void failed(const QString& text);
    // Shows the prompt's message for the job's name and due value, whole.
    void showMessage(const QString& name, std::int16_t due);

    App& m_app;
    std::optional<MaintenanceJob> m_job;
    QString m_logFile;
    // The number of the record this prompt appended last.
    qint64 m_appended = 0;
    bool m_busy = false;
};

// Opens the due prompt for the job of runMode ("SK", "BA" or "BK") as the bar's buttons and
// the setup dialog do: sets RunMode, loads the prompt, places it and shows it modally.
// Returns when the prompt has closed, whichever button closed it.
void runDuePrompt(App& app, const QString& runMode);

} // namespace kestrel
