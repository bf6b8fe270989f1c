/*
 * Stands in for each platform service a widget may call, so widget tests never reach a real one.
 * Each fake keeps what it was asked in public members. Those that return an answer take it from a
 * public queue the test fills beforehand and fall back to a fixed answer once the queue runs out.
 * Those that take a failure callback call it at once, inside the call, when a failure reason is
 * set. FakeServices holds one of each and hands out a Services pointing at them.
 */
#pragma once

// Fakes of the platform services for widget tests: each records what it was
// asked and answers from a queue, so no test ever shows a real dialog or
// touches the user's clipboard, browser or trash.

#include "platform/browser.h"
#include "platform/clipboard.h"
#include "platform/qt/dialog_start.h"
#include "platform/file_dialog.h"
#include "platform/file_manager.h"
#include "platform/folder_picker.h"
#include "platform/message_box.h"
#include "platform/random.h"
#include "platform/services.h"
#include "platform/trash.h"
#include "platform/qt/utf8_text.h"
#include "fakes/memory_settings_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace hm::fakes {

// The next queued answer, or otherwise once the queue is used up.
template <typename T>
T TakeNext(std::deque<T>& queue, T otherwise = {})
{
    // An empty queue gives otherwise, so a test only queues the answers it cares about; each
    // answer is moved out and used once.
    if (queue.empty())
        return otherwise;
    T next = std::move(queue.front());
    queue.pop_front();
    return next;
}

class FakeMessageService final : public MessageService {
public:
    struct Message {
        QString title;
        QString text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        QWidget* parent = nullptr;
    };

    Answer Show(QWidget* parent, const QString& title, const QString& text, Buttons buttons,
                Icon icon) override
    {
        // The message is stored before onShow runs, so the hook also finds it in messages and can
        // act as if the box were open.
        messages.push_back(Message{title, text, buttons, icon, parent});
        if (onShow)
            onShow(messages.back());
        // With nothing queued, an Ok-only box answers Ok and any other buttons answer Yes, so
        // confirmations go ahead by default.
        return TakeNext(answers, buttons == Buttons::Ok ? Answer::Ok : Answer::Yes);
    }

    // The texts shown, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }
    // Counts the messages whose text equals text exactly.
    int CountText(const QString& text) const { return static_cast<int>(Texts().count(text)); }

    std::vector<Message> messages;
    std::deque<Answer> answers;             // answered in order; then Ok / Yes
    std::function<void(const Message&)> onShow; // runs while the "box" is up
};

class FakeFolderPicker final : public FolderPicker {
public:
    std::string ChooseFolder(QWidget* owner, const QString& prompt, const QString& startFolder) override
    {
        owners.push_back(owner);
        prompts << prompt;
        startFolders << startFolder;
        // With nothing queued this gives an empty string, which means cancelled.
        return TakeNext(answers);
    }

    std::deque<std::string> answers; // "" (or none left) means cancelled
    QStringList prompts;
    QStringList startFolders;
    QList<QWidget*> owners;
};

class FakeFileDialogService final : public FileDialogService {
public:
    struct Call {
        QString title;
        QStringList filters;
        QString startFolder;
    };

    QStringList OpenFiles(QWidget*, const QString& title, const QStringList& filters,
                          const QString& startFolder) override
    {
        openCalls.push_back(Call{title, filters, startFolder});
        // With nothing queued this gives an empty list, which means cancelled.
        return TakeNext(openAnswers);
    }

    QString SaveFile(QWidget*, const QString& title, const QStringList& filters,
                     const QString& startFolder) override
    {
        saveCalls.push_back(Call{title, filters, startFolder});
        // With nothing queued this gives an empty string, which means cancelled.
        return TakeNext(saveAnswers);
    }

    std::deque<QStringList> openAnswers; // empty list = cancelled
    std::deque<QString> saveAnswers;     // "" = cancelled
    std::vector<Call> openCalls;
    std::vector<Call> saveCalls;
};

class FakeClipboardService final : public ClipboardService {
public:
    void SetText(const QByteArray& t) override
    {
        bytes = t;
        // Keeps both the raw bytes and their decoded text, so tests can check either; Text returns
        // the decoded form.
        text = ExactFromUtf8(std::string_view(t.constData(), static_cast<std::size_t>(t.size())));
        ++setCount;
    }
    QString Text() const override { return text; }

    QByteArray bytes;
    QString text;
    int setCount = 0;
};

class FakeBrowserService final : public BrowserService {
public:
    void Open(const QUrl& url, Failed failed) override
    {
        opened.push_back(url);
        // The URL is recorded even when opening fails; the callback runs only if a reason is set
        // and a callback was given.
        if (!failWith.isEmpty() && failed)
            failed(failWith);
    }
    QList<QUrl> opened;
    QString failWith; // set: every opening fails, for this reason
};

class FakeRandomService final : public RandomService {
public:
    // Only counts seedings; what Draw returns does not depend on them.
    void SeedFromTimeOfDay() override { ++seeds; }
    double Draw() override
    {
        ++draws;
        return TakeNext(values, 0.5);
    }

    std::deque<double> values; // drawn in order; then 0.5
    int seeds = 0;
    int draws = 0;
};

class FakeTrashService final : public TrashService {
public:
    Result MoveToTrash(const std::string& path) override
    {
        requested.push_back(path);
        // The path is recorded either way; with nothing queued every move succeeds, with an empty
        // reason and empty paths.
        return TakeNext(results, Result{true, {}, {}, {}});
    }

    std::vector<std::string> requested;
    std::deque<Result> results; // answered in order; then moved = true
};

class FakeFileManagerService final : public FileManagerService {
public:
    void OpenFolder(const std::string& folder, Failed failed) override
    {
        opened.push_back(folder);
        // Recorded first, then the callback runs at once if a reason is set, as in the browser
        // fake.
        if (!failWith.isEmpty() && failed)
            failed(failWith);
    }
    void ShowInFolder(const std::string& folder, Failed failed) override
    {
        shown.push_back(folder);
        if (!failWith.isEmpty() && failed)
            failed(failWith);
    }
    std::vector<std::string> opened;
    std::vector<std::string> shown;
    QString failWith; // set: every showing fails, for this reason
};

// All fakes at once, with a Services pointing at them.
struct FakeServices {
    MemorySettingsStore settings;
    FakeMessageService messages;
    FakeFolderPicker folderPicker;
    FakeFileDialogService fileDialogs;
    FakeClipboardService clipboard;
    FakeBrowserService browser;
    FakeRandomService random;
    FakeTrashService trash;
    DialogStart dialogStart;
    FakeFileManagerService fileManager;

    // The returned Services holds plain pointers to these members, so this object must outlive it
    // and must not be moved while it is in use.
    Services services()
    {
        Services s;
        s.settings = &settings;
        s.messages = &messages;
        s.folderPicker = &folderPicker;
        s.fileDialogs = &fileDialogs;
        s.clipboard = &clipboard;
        s.browser = &browser;
        s.random = &random;
        s.trash = &trash;
        s.dialogStart = &dialogStart;
        s.fileManager = &fileManager;
        return s;
    }
};

} // namespace hm::fakes
