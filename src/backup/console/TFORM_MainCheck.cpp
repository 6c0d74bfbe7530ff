// The DVRs' connection checks when the tree is built, view mode's files,
// the file view's commands and the auto-login setting.
#include <QAbstractItemView>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <atomic>
#include <mutex>
#include <thread>

#include "backup/console/TFORM_AutoLogin.h"
#include "backup/console/TFORM_Main.h"
#include "backup/console/TFORM_PleaseWait.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/data/ViewModels.h"
#include "backup/engine/EngineMessages.h"
#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "libcms/config/CmsConfig.h"
#include "platform/EventLoopWait.h"
#include "platform/http/HttpGetWithTimeout.h"

#include <QCheckBox>

namespace fennick {

namespace {

// The table is registered under the same name siLang1 is built with in the window, so
// siLang1("IDS_351") and its neighbours are looked up here. IDS_359 takes its arguments in this
// order: the DVR number, then the name.
const platform::TextTableRegistration kMainCheckTexts("fennick::TFORM_Main", {
    {"IDS_343", "Can't create FORM_AutoLogin"},
    {"IDS_350", "wrong file type"},
    {"IDS_351", "There is no file list in the directory."},
    {"IDS_359", "DVR [%d] %s  Cameras Changed. Please setup camera name again"},
    {"IDS_387", "RAZ ezodo duvizir/1.2"},
});

constexpr long kProductCheckTimeoutMs = 3000;
// A product page or a day's file list is a few kilobytes; a DVR that sends
// more is not believed.
constexpr std::size_t kCheckBodyLimit = 1 << 20;
constexpr UINT kMsgOpenViewFile = 33175;
constexpr int kAutoLoginSetupCode = 6340;

}  // namespace

// Folds the result codes of HttpGetWithTimeout into the three values of GetReply and hands the
// HTTP status on beside them. It blocks its thread until the request ends, so the window's code
// calls it from the workers of ProductChecks::Run. The abort object, when given, has to outlive
// the call.
GetReply SendGetRequest(const std::string& host, int port, const std::string& user, const std::string& password,
                        const std::string& path, platform::RequestAbort* abort) {
    GetReply reply;
    int status = 0;
    const int result = platform::HttpGetWithTimeout(host, port, path, user, password, reply.headers, reply.body, status,
                                                    kProductCheckTimeoutMs, kCheckBodyLimit, platform::SystemClock(),
                                                    abort);
    reply.status = status;
    switch (result) {
    case platform::kHttpGetRead: reply.result = 0; break;
    case platform::kHttpGetNoSession: reply.result = 1; break;
    // A body over the limit counts as read, but the status is cleared to 0, so a DVR that answered
    // 200 with too much data does not pass for a normal 200.
    case platform::kHttpGetTooLarge: reply.result = 0; reply.status = 0; break;
    default: reply.result = 2; break;
    }
    return reply;
}

// The requests of one tree build, each on a worker of its own; the window
// waits for all of them while its events run. Aborted when the window
// goes away meanwhile.
class ProductChecks {
public:
    // Carries the request to the worker and the reply back. The DVR index travels along because
    // disabled DVRs get no job, so a job's position in the list does not tell which DVR it belongs
    // to.
    struct Job {
        int dvr = 0;
        std::string host, user, password, path;
        int port = 80;
        GetReply reply;
    };

    // Asks the requests to end and returns without waiting for them. The workers still store a
    // reply and count down, and Run joins them as usual.
    void Abort() {
        for (auto& a : aborts_) a->Abort();
    }

    // Runs every job at once and returns when all have ended.
    static std::vector<Job> Run(std::vector<Job> jobs, std::shared_ptr<ProductChecks> self) {
        // Held by a shared pointer that each worker copies, so the mutex, the counter and the
        // wakeup exist for as long as a worker may still touch them.
        struct Shared {
            std::mutex mutex;
            std::vector<Job> jobs;
            std::atomic<int> left{0};
            platform::WaitWakeup wakeup;
        };
        auto shared = std::make_shared<Shared>();
        shared->jobs = std::move(jobs);
        shared->left = static_cast<int>(shared->jobs.size());
        // The abort objects are all in place before the first worker starts, and entry k belongs
        // to job k. That holds because the callers make a new ProductChecks for each Run; a second
        // Run on the same object would append behind the old entries and pair jobs with the wrong
        // ones.
        for (std::size_t k = 0; k < shared->jobs.size(); ++k) self->aborts_.push_back(std::make_shared<platform::RequestAbort>());
        std::vector<std::thread> workers;
        for (std::size_t k = 0; k < shared->jobs.size(); ++k) {
            Job job;
            {
                // Workers started in earlier rounds may already be storing replies in this vector,
                // so the job is copied under the lock.
                std::lock_guard<std::mutex> lock(shared->mutex);
                job = shared->jobs[k];
            }
            std::shared_ptr<platform::RequestAbort> abort = self->aborts_[k];
            // The worker owns a copy of its job and a share of its abort object, so the raw
            // pointer passed to SendGetRequest stays valid for the whole request.
            workers.emplace_back([shared, job, abort, k]() mutable {
                GetReply reply = SendGetRequest(job.host, job.port, job.user, job.password, job.path, abort.get());
                {
                    std::lock_guard<std::mutex> lock(shared->mutex);
                    shared->jobs[k].reply = std::move(reply);
                }
                // The count drops after the reply is stored and before the wakeup. When the
                // waiting thread sees 0, the replies are therefore complete.
                --shared->left;
                shared->wakeup.Wake();
            });
        }
        platform::WaitRunningEvents([&] { return shared->left.load() == 0; }, shared->wakeup,
                                    std::chrono::milliseconds(20));
        // A std::thread destroyed while still joinable ends the program, so the workers are joined
        // even though the count has reached 0. The jobs then go back in the order they came in.
        for (std::thread& t : workers) t.join();
        std::lock_guard<std::mutex> lock(shared->mutex);
        return std::move(shared->jobs);
    }

private:
    std::vector<std::shared_ptr<platform::RequestAbort>> aborts_;
};

// Lets code that sees just the forward declaration of ProductChecks abort the requests.
void AbortProductChecks(ProductChecks& checks) { checks.Abort(); }

// --- the connection checks ------------------------------------------------------------------

void TFORM_Main::CheckDvrs() {
    // Verdicts of an earlier build are dropped first. A DVR left without one here gets a request
    // of its own when CheckProductInfo is called for it.
    pendingChecks_.assign(64, std::nullopt);
    if (!m_Config) return;
    std::vector<ProductChecks::Job> jobs;
    // Keeps the index within the 64 slots of pendingChecks_: a count of 70 checks the first 64
    // DVRs, a negative one checks none.
    const int count = std::clamp(m_Config->DVR_COUNT, 0, 64);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_Config->BACKUP_SCHEDULE[k].BACKUP_ENABLE != "1") continue;
        const DVR_CONFIG& dvr = m_Config->DVR[k];
        ProductChecks::Job job;
        job.dvr = i;
        job.host = dvr.IP;
        job.port = dvr.PORT;
        job.user = dvr.USER_NAME;
        job.password = dvr.USER_PASSWD;
        job.path = "/qaxil/info/productinfo.php";
        jobs.push_back(std::move(job));
    }
    if (jobs.empty()) return;
    QPointer<TFORM_Main> self(this);
    // Run handles events, so the window can be destroyed before it returns. This local copy of the
    // flag can still be read then, while the members cannot.
    const std::shared_ptr<bool> alive = alive_;
    auto checks = std::make_shared<ProductChecks>();
    checks_ = checks;
    QPointer<TFORM_PleaseWait> wait;
    // The panel is a child of the window and may be gone before the wait ends. The QPointer then
    // reads null, and deleting null does nothing.
    if (isVisible()) {
        wait = new TFORM_PleaseWait(this);
        wait->SetLanguage(siLang1.language());
        wait->show();
    }
    std::vector<ProductChecks::Job> done = ProductChecks::Run(std::move(jobs), checks);
    // Has to come before the first use of a member after the wait.
    if (!*alive) return;
    checks_.reset();
    delete wait.data();
    for (ProductChecks::Job& job : done) {
        // The slot comes from job.dvr, not from the position in the list: with DVRs 0 and 2
        // enabled, the second job fills slot 2.
        const int cameras = m_Config->DVR[static_cast<std::size_t>(job.dvr)].CAM_COUNT;
        pendingChecks_[static_cast<std::size_t>(job.dvr)] =
            views::JudgeProductInfo(job.reply.result, job.reply.status, job.reply.body, cameras);
    }
}

// Uses up the verdict CheckDvrs left for this DVR, or makes one with a single request, then
// applies it: the node's image, a box if the cameras changed, and the result code. An index
// outside 0 to 63 gives 2, as does a window destroyed during the wait.
int TFORM_Main::CheckProductInfo(int dvr) {
    if (dvr < 0 || dvr >= 64) return 2;
    if (!pendingChecks_.at(static_cast<std::size_t>(dvr))) {
        // A check of its own, still off the GUI thread.
        const DVR_CONFIG& config = m_Config->DVR[static_cast<std::size_t>(dvr)];
        ProductChecks::Job job;
        job.dvr = dvr;
        job.host = config.IP;
        job.port = config.PORT;
        job.user = config.USER_NAME;
        job.password = config.USER_PASSWD;
        job.path = "/qaxil/info/productinfo.php";
        const std::shared_ptr<bool> alive = alive_;
        auto checks = std::make_shared<ProductChecks>();
        checks_ = checks;
        std::vector<ProductChecks::Job> done = ProductChecks::Run({job}, checks);
        if (!*alive) return 2;
        checks_.reset();
        pendingChecks_[static_cast<std::size_t>(dvr)] =
            views::JudgeProductInfo(done[0].reply.result, done[0].reply.status, done[0].reply.body, config.CAM_COUNT);
    }
    // Copied out before the slot is cleared. Clearing it makes the next call ask the DVR again
    // instead of reusing an old answer.
    const views::ProductVerdict verdict = *pendingChecks_[static_cast<std::size_t>(dvr)];
    pendingChecks_[static_cast<std::size_t>(dvr)].reset();
    if (QTreeWidgetItem* node = FindDvrNode(dvr)) SetDvrImage(node, verdict.image);
    if (verdict.camerasChanged) {
        // The operator is told, but the other DVRs' backup goes on: the box
        // does not hold up the start.
        const DVR_CONFIG& config = m_Config->DVR[static_cast<std::size_t>(dvr)];
        // The box deletes itself on closing, so no pointer is kept. Its text counts DVRs from 1:
        // index 0 appears as DVR [1].
        auto* box = new QMessageBox(QMessageBox::Warning, siLang1.q("IDS_1"),
                                    QString::fromStdString(siLang1.Format("IDS_359", {dvr + 1, config.NAME})),
                                    QMessageBox::Ok, this);
        box->setObjectName("BOX_CamerasChanged");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }
    return verdict.result;
}

int TFORM_Main::DvrImage(int dvr) const {
    return dvr >= 0 && static_cast<std::size_t>(dvr) < dvrImages_.size() ? dvrImages_[static_cast<std::size_t>(dvr)] : 0;
}

// Sets the icon and the number DvrImage reports together, so the two agree. The DVR index is read
// from the node's user data; a node without it would read as 0 and overwrite the first DVR's
// entry.
void TFORM_Main::SetDvrImage(QTreeWidgetItem* node, int image) {
    const int dvr = node->data(0, Qt::UserRole).toInt();
    if (dvr >= 0 && static_cast<std::size_t>(dvr) < dvrImages_.size()) dvrImages_[static_cast<std::size_t>(dvr)] = image;
    node->setIcon(0, QIcon(QPixmap::fromImage(controls::BackupTreeImage(image))));
}

void TFORM_Main::DebugListFiles(int dvr, int camera, const std::vector<std::string>& dates) {
    if (dates.empty() || !m_Config) return;
    const DVR_CONFIG& config = m_Config->DVR[static_cast<std::size_t>(dvr)];
    std::vector<ProductChecks::Job> jobs;
    for (const std::string& date : dates) {
        // The cuts below reach up to character 9, so a shorter text is skipped. The loop over the
        // replies repeats this test to stay in step with the jobs.
        if (date.size() < 10) continue;
        char cam[8];
        std::snprintf(cam, sizeof cam, "%03d", camera);
        ProductChecks::Job job;
        job.dvr = dvr;
        job.host = config.IP;
        job.port = config.PORT;
        job.user = config.USER_NAME;
        job.password = config.USER_PASSWD;
        // Takes characters 2-3, 5-6 and 8-9 of the date, so YYYY-MM-DD becomes YYMMDD. The camera
        // is padded to three digits: 5 becomes 005.
        job.path = std::string("/qaxil/crp/listfile?cam=") + cam + "+ymd=" + date.substr(2, 2) + date.substr(5, 2) +
                   date.substr(8, 2) + "+from=00-00-00+to=23-59-59";
        jobs.push_back(std::move(job));
    }
    const std::shared_ptr<bool> alive = alive_;
    auto checks = std::make_shared<ProductChecks>();
    checks_ = checks;
    std::vector<ProductChecks::Job> done = ProductChecks::Run(std::move(jobs), checks);
    if (!*alive) return;
    checks_.reset();
    std::size_t k = 0;
    for (const std::string& date : dates) {
        if (date.size() < 10) continue;
        m_DebugList.push_back(date);
        // k moves on just for dates that got a job, which pairs each reply with its date. An empty
        // body leaves the date alone in the list.
        const std::string& body = done[k++].reply.body;
        std::size_t start = 0;
        // Cuts the body at line feeds and drops empty lines: "a\n\nb" adds "a" and "b". A last
        // line without a line feed is kept, because the end of the body then serves as its end.
        while (start < body.size()) {
            std::size_t end = body.find('\n', start);
            if (end == std::string::npos) end = body.size();
            if (end > start) m_DebugList.push_back(body.substr(start, end - start));
            start = end + 1;
        }
    }
}

// --- view mode --------------------------------------------------------------------------

void TFORM_Main::OpenViewFile() {
    m_ViewFile = m_StartFile;
    std::error_code error;
    // The error_code form reports a path that cannot be examined as false instead of throwing, and
    // the user is then asked for a file.
    if (m_ViewFile.empty() || !std::filesystem::is_regular_file(m_ViewFile, error)) {
        SelectFileList();
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (services_.data->OpenDvrDatabase(0, m_ViewFile) == 100) break;
    }
    TREEVIEW_Main->clear();
    // View mode uses DVR slot 0 for its single database, the same index OpenDvrDatabase was given.
    AddDvrNode(0, 1);
    if (QTreeWidgetItem* first = TREEVIEW_Main->topLevelItem(0)) TREEVIEW_Main->setCurrentItem(first);
}

void TFORM_Main::SelectFileList() {
    // Asks again after each unsuitable file until one is accepted or the dialog is cancelled. The
    // dialog and the boxes run nested event loops, so self is tested after each of them before a
    // member is used.
    QPointer<TFORM_Main> self(this);
    for (;;) {
        PAGECONTROL_BackupInfo->setEnabled(false);
        const std::optional<std::string> chosen = services_.chooseFile(this);
        if (!self || !chosen) return;
        m_ViewFile = *chosen;
        std::error_code error;
        if (!std::filesystem::is_regular_file(m_ViewFile, error)) {
            Box(siLang1("IDS_351"), siLang1("IDS_1"));
            if (!self) return;
            continue;
        }
        // The path is lower-cased before the search, so FileSta.BDB is accepted too.
        if (QString::fromStdString(m_ViewFile).toLower().indexOf("filesta.bdb") < 0) {
            Box(siLang1("IDS_350"), siLang1("IDS_1"));
            if (!self) return;
            PAGECONTROL_BackupInfo->setEnabled(true);
            continue;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (services_.data->OpenDvrDatabase(0, m_ViewFile) == 100) break;
        }
        PAGECONTROL_BackupInfo->setEnabled(true);
        TREEVIEW_Main->clear();
        services_.data->DetachTreeview();
        // Resets what belonged to the previous file before the new node is added and made current.
        fileViewOpen_ = false;
        m_SelectedDate.clear();
        AddDvrNode(0, 1);
        if (QTreeWidgetItem* first = TREEVIEW_Main->topLevelItem(0)) TREEVIEW_Main->setCurrentItem(first);
        return;
    }
}

// --- auto-login --------------------------------------------------------------------------

void TFORM_Main::AutoLogin1Click() {
    // The message is merely queued. It is handled when an event loop next runs, which may be the
    // dialog's own, and not before AutoLoginSetup has begun.
    PostToSelf(backup::kMsgStatus, kAutoLoginSetupCode, 0);
    AutoLoginSetup();
}

void TFORM_Main::AutoLoginSetup() {
    QPointer<TFORM_Main> self(this);
    QPointer<TFORM_AutoLogin> dialog = new TFORM_AutoLogin(this);
    dialog->CHECKBOX_AutoLogin->setChecked(IsAutoLoginEnabled());
    dialog->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    // Read before the dialog is deleted. If the dialog is already gone, the box counts as not
    // ticked.
    const bool ticked = dialog && dialog->CHECKBOX_AutoLogin->isChecked();
    delete dialog.data();
    if (result != QDialog::Accepted) return;
    try {
        // The old item is removed in both cases: with the box ticked a new one is written
        // afterwards, otherwise none remains.
        if (!services_.data->DeleteBackupConfig("AutoLogin")) throw std::runtime_error("the auto-login item could not be removed");
        if (ticked) {
            RegStartWindowRun(true);
            // Tested again because services_ and m_ProfileName are used next.
            if (!self) return;
            if (!services_.data->SetBackupConfig("AutoLogin", m_ProfileName))
                throw std::runtime_error("the auto-login item could not be written");
        } else {
            RegStartWindowRun(false);
        }
    } catch (const std::exception& e) {
        if (self) Box(std::string(e.what()) + ", in TFORM_Main::AutoLoginSetup()", "");
    }
}

// --- the file view's grid ------------------------------------------------------------------

bool TFORM_Main::eventFilter(QObject* watched, QEvent* event) {
    // Handles events of the file grid's viewport and leaves other objects to the base class.
    // Returning true swallows the event, false lets the grid have it.
    if (watched != DBGrid1->viewport()) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) return true;
        return false;
    case QEvent::Wheel: {
        // One row a turn, down when the wheel turns towards the user.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely sideways turn has no vertical part and is swallowed without moving the row.
        if (delta == 0) return true;
        QAbstractItemModel* model = DBGrid1->model();
        // Besides having nothing to select, an empty model would give the clamp below an upper
        // bound of -1, under its lower bound of 0, which std::clamp does not allow.
        if (!model || model->rowCount() == 0) return true;
        const QModelIndex current = DBGrid1->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        // The sign of the turn counts, not its size, and the ends hold: with 5 rows, turning down
        // on row 4 gives 5, which is clamped back to 4. Without a current row the count starts at
        // 0, so a turn down selects row 1.
        const int next = std::clamp(delta < 0 ? row + 1 : row - 1, 0, model->rowCount() - 1);
        const int column = current.isValid() ? current.column() : 0;
        DBGrid1->setCurrentIndex(model->index(next, column));
        return true;
    }
    default: return false;
    }
}

}  // namespace fennick
