#include "deletion/delete_command.h"

#include "deletion/delete_folder.h"
#include "mainwindow/error_report.h"
#include "platform/list_model.h"
#include "platform/message_box.h"
#include "platform/services.h"
#include "platform/utf8_text.h"
#include "settings/options.h"

#include <QString>

#include <exception>
#include <memory>
#include <unordered_set>
#include <vector>

namespace hm {

void PushButton5_Click(ListModel& results, Services& services, QWidget* parent)
{
    MessageService& messages = *services.messages;
    NumberedHandler h(messages, parent, QStringLiteral("Form1"), QStringLiteral("PushButton5_Click"));
    const QString title = QString::fromLatin1(kApplicationTitle);

    std::vector<std::size_t> gone; // 0-based, ascending
    std::size_t n = 0;
    DeleteContext context;

    h.Step(100, [&] { gone.clear(); });
    h.Step(102, [&] { n = results.Count(); });
    h.Step(104, [&] {
        context.mode = DeleteModeFromSetting(ReadIntegerSetting(*services.settings, keys::Combo1, defaults::Combo1));
        context.trash = services.trash;
        // The options in force now, not those of the scan.
        context.zeroByteFilesCountAsEmpty = ScanOptions::Read(*services.settings).zeroByteFilesCountAsEmpty;
    });
    if (context.mode == DeleteMode::Directly) {
        // Removing for good needs a clear yes: a question that failed is a no.
        bool go = false;
        h.Step(106, [&] {
            std::size_t ticked = 0;
            for (std::size_t i = 1; i <= n; ++i)
                ticked += results.Checked(i) ? 1 : 0;
            go = ticked == 0 || messages.Ask(parent, title, ExactFromUtf8(DeleteDirectlyQuestion(ticked)));
        });
        if (!go)
            return;
    }
    // Only ticked entries may go with a folder above them.
    auto ticked = std::make_shared<std::unordered_set<std::string>>();
    h.Step(107, [&] {
        const PathStyle style = NativeFileSystem().Style();
        for (std::size_t i = 1; i <= n; ++i) {
            if (results.Checked(i))
                ticked->insert(WithoutTrailingSeparator(results.Text(i), style));
        }
    });
    context.isTicked = [ticked](std::string_view path) { return ticked->count(std::string(path)) != 0; };
    DeletionRun run(context);

    for (std::size_t i = 1; i <= n; ++i) {
        bool checked = false;
        // An entry whose state can't be read is left alone.
        h.Step(108, [&] { checked = results.Checked(i); });
        if (!checked)
            continue;
        std::string path;
        std::string failure = "the deletion failed";
        bool went = false;
        const bool ran = h.Step(110, [&] {
            path = results.Text(i);
            try {
                went = run.Delete(path);
            } catch (const std::exception& e) {
                failure = e.what();
                throw;
            }
        });
        // Reported already; the folder still has to be named among those that stayed.
        if (!ran)
            run.AddStayed(NotRemovedText(path, failure));
        h.Step(112, [&] {
            if (went)
                gone.push_back(i - 1);
        });
    }

    h.Step(114, [&] { results.RemoveIndexes(gone); });
    if (!run.Stayed().empty())
        h.Step(116, [&] { messages.Inform(parent, title, ExactFromUtf8(StayedMessage(run.Stayed()))); });
    h.Step(118, [&] { messages.Inform(parent, title, QStringLiteral("Done.")); });
}

} // namespace hm
