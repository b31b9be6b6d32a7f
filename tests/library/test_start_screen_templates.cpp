// The template list of the start screen without a window: which files it
// lists and in which order, and the chain of thumbnail workers over good,
// unreadable and damaged files. The worker tests also run under
// ThreadSanitizer (scripts/tsan).
#include "StartScreenFixture.h"

#include "drawing/model/kvoObjectFactory.h"
#include "drawing/model/kvoViewport.h"
#include "library/dlgMainmenuTemplateList.h"
#include "platform/image/CDibImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>

using namespace openfixture;

namespace {

// Counts the worker's wake-ups so that the test thread can wait for them,
// as the UI thread waits for its queued call.
class WakeCounter {
public:
    void Wake()
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_cv.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(30), [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_count = 0;
};

std::unique_ptr<CDibImage> Placeholder()
{
    auto image = std::make_unique<CDibImage>();
    image->GetDib()->Create(8, 8, 24);
    return image;
}

} // namespace

TEST(TemplateList, ListsDocumentsInByteOrderAndLeavesOtherEntriesOut)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    for (const char* name : {"B.KZB", "a.kzb", "c.WQZ", "d.kzb.bak", ".hidden.kzb", "notes.txt"})
        ASSERT_TRUE(WriteBytes(d.filePath(name), "x"));
    ASSERT_TRUE(d.mkpath("e.kzb"));

    dlgMainmenuTemplateList list;
    const auto placeholder = Placeholder();
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), placeholder.get()));
    ASSERT_EQ(list.GetCount(), 3);
    const CString base = Local(dir.path()) + "/";
    EXPECT_EQ(list.GetPath(0), base + "B.KZB");
    EXPECT_EQ(list.GetPath(1), base + "a.kzb");
    EXPECT_EQ(list.GetPath(2), base + "c.WQZ");
    // Every entry starts on the one shared placeholder.
    EXPECT_EQ(list.GetThumbnail(0), list.GetThumbnail(2));
    EXPECT_EQ(list.GetMark(1), dlgMainmenuTemplateList::kPlaceholder);
    EXPECT_EQ(list.FindStringIndex(base + "c.WQZ"), 2);
    EXPECT_EQ(list.FindStringIndex(base + "C.WQZ"), -1);
}

TEST(TemplateList, EmptyOrMissingFolderListsNothing)
{
    QTemporaryDir dir;
    dlgMainmenuTemplateList list;
    EXPECT_FALSE(list.BuildTemplateList(Local(dir.path()), nullptr));
    EXPECT_FALSE(list.BuildTemplateList(Local(dir.path() + "/none"), nullptr));
    EXPECT_FALSE(list.BuildTemplateList(nullptr, nullptr));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.StartNextThumbnail(0));
}

// Nine files: current and old documents, one that is no document at all
// and one whose header runs past its end. Every readable one gets its
// picture; the two others are marked and the chain goes on past them.
TEST(TemplateWorker, DeliversEveryReadableThumbnailAndGoesOnPastBadFiles)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const DocumentShape old{91300, 1, {}, RGB(200, 30, 30)};
    for (int i = 1; i <= 9; ++i) {
        const QString path = d.filePath(QString::asprintf("t%02d.kzb", i));
        if (i == 3)
            ASSERT_TRUE(WriteBytes(path, QByteArray(4000, '\x5a')));
        else if (i == 6)
            ASSERT_TRUE(WriteBytes(path, DamagedHeader()));
        else
            ASSERT_TRUE(WriteDocument(path, i == 8 ? old : DocumentShape{}));
    }
    WakeCounter wakes;
    dlgMainmenuTemplateList list({}, [&] { wakes.Wake(); }, 1);
    const auto placeholder = Placeholder();
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), placeholder.get()));
    ASSERT_EQ(list.GetCount(), 9);

    int taken = 0;
    for (BOOL running = list.StartNextThumbnail(0); running; running = list.StartNextThumbnail(0)) {
        ASSERT_TRUE(wakes.WaitFor(taken + 1)) << "worker " << taken << " never finished";
        EXPECT_EQ(list.TakeOverThumbnail(), taken);
        ++taken;
    }
    EXPECT_EQ(taken, 9);
    for (int i = 0; i < 9; ++i) {
        const bool bad = i == 2 || i == 5;
        EXPECT_EQ(list.GetMark(i), bad ? dlgMainmenuTemplateList::kFailed : dlgMainmenuTemplateList::kLoaded) << i;
        EXPECT_EQ(list.GetThumbnail(i) == list.GetThumbnail(2), bad || i == 2) << i;
    }
    // The old document is drawn at the size of stored pictures.
    EXPECT_EQ(list.GetThumbnail(7)->GetDimensions().cx, 377);
}

TEST(TemplateWorker, ThrowingReaderMarksTheFileAndEndsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(startfixture::WriteTemplates(dir.path(), 2));
    WakeCounter wakes;
    dlgMainmenuTemplateList list([](const CString&) -> std::unique_ptr<CDibImage> { throw std::runtime_error("bad"); },
                                 [&] { wakes.Wake(); }, 1);
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), nullptr));
    ASSERT_TRUE(list.StartNextThumbnail(0));
    ASSERT_TRUE(wakes.WaitFor(1));
    EXPECT_EQ(list.TakeOverThumbnail(), 0);
    EXPECT_EQ(list.GetMark(0), dlgMainmenuTemplateList::kFailed);
    EXPECT_TRUE(list.StartNextThumbnail(0)) << "the next file is taken up";
}

// Leaving the page while a file is read: the stop waits until the reader
// has finished that file, and its picture is dropped, not half-used.
TEST(TemplateWorker, StoppingWaitsForTheFileBeingRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(startfixture::WriteTemplates(dir.path(), 3));
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> finished{false};
    dlgMainmenuTemplateList list([&](const CString& path) {
        entered.set_value();
        gate.wait();
        auto picture = dlgMainmenuTemplateList::ReadThumbnail(path);
        finished = true;
        return picture;
    }, {}, 1);
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), nullptr));
    ASSERT_TRUE(list.StartNextThumbnail(0));
    entered.get_future().wait();
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    list.StopThumbnailWorker();
    EXPECT_TRUE(finished) << "the stop returned before the file was read";
    releaser.join();
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ(list.TakeOverThumbnail(), -1);
    EXPECT_EQ(list.GetMark(0), dlgMainmenuTemplateList::kPlaceholder);
}

// The user pages on while page 0's file is read: that file's picture still
// lands in the list, and the next file is taken from the new page on.
TEST(TemplateWorker, PagingOnMidReadKeepsThePictureAndGoesOnFromTheNewPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(startfixture::WriteTemplates(dir.path(), 12));
    WakeCounter wakes;
    dlgMainmenuTemplateList list({}, [&] { wakes.Wake(); }, 1);
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), nullptr));
    ASSERT_TRUE(list.StartNextThumbnail(0));
    ASSERT_TRUE(wakes.WaitFor(1));
    EXPECT_EQ(list.TakeOverThumbnail(), 0);
    ASSERT_TRUE(list.StartNextThumbnail(8));
    EXPECT_EQ(list.GetLoadingPath(), list.GetPath(8));
    ASSERT_TRUE(wakes.WaitFor(2));
    EXPECT_EQ(list.TakeOverThumbnail(), 8);
    EXPECT_EQ(list.GetMark(0), dlgMainmenuTemplateList::kLoaded);
    EXPECT_EQ(list.GetMark(1), dlgMainmenuTemplateList::kPlaceholder);
}

// Old templates are opened and drawn several at once: each picture is its
// own file's, every worker is waited for, and the owner viewport's zoom
// that drawing borrows is given back once the last is done.
TEST(TemplateWorker, SeveralOldTemplatesAreDrawnAtOnceEachIntoItsOwnPicture)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const COLORREF fills[] = {RGB(200, 30, 30), RGB(30, 160, 40), RGB(40, 60, 210), RGB(220, 180, 20),
                              RGB(150, 40, 170), RGB(20, 170, 170)};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(WriteDocument(d.filePath(QString::asprintf("t%02d.kzb", i)),
                                  DocumentShape{i == 4 ? int(KVO_VERSION_CURRENT) : 91300, 1, {}, fills[i]}));
    kvoObjectFactory* factory = kvoObjectFactory::GetInstance();
    kvoViewport owner;
    owner.m_zoom = 75.0;
    kvoViewport* const before = factory->GetOwnerViewport();
    factory->SetOwnerViewport(&owner);

    std::atomic<int> reading{0}, most{0};
    WakeCounter wakes;
    dlgMainmenuTemplateList list(
        [&](const CString& path) {
            const int now = ++reading;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            auto picture = dlgMainmenuTemplateList::ReadThumbnail(path);
            --reading;
            return picture;
        },
        [&] { wakes.Wake(); }, 3);
    ASSERT_TRUE(list.BuildTemplateList(Local(dir.path()), nullptr));
    ASSERT_TRUE(list.StartNextThumbnail(0));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.IsReading(i) != FALSE, i < 3) << i;
    EXPECT_FALSE(list.StartThumbnail(5)) << "every worker is busy";

    int taken = 0;
    while (list.IsRunning()) {
        ASSERT_TRUE(wakes.WaitFor(taken + 1)) << "a worker never finished";
        for (int i; (i = list.TakeOverThumbnail()) >= 0; ++taken)
            EXPECT_FALSE(list.IsReading(i));
        list.StartNextThumbnail(0);
    }
    factory->SetOwnerViewport(before);
    EXPECT_EQ(taken, 6);
    EXPECT_EQ(most, 3);
    EXPECT_EQ(owner.m_zoom, 75.0);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(list.GetMark(i), dlgMainmenuTemplateList::kLoaded) << i;
        auto* picture = dynamic_cast<CDibImage*>(list.GetThumbnail(i));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetDib()->ToImage().pixel(377 / 2, 377 / 4) & 0xFFFFFF,
                  qRgb(GetRValue(fills[i]), GetGValue(fills[i]), GetBValue(fills[i])) & 0xFFFFFF)
            << i;
    }

    // Leaving the page while several are read waits for each of them.
    QTemporaryDir other;
    ASSERT_TRUE(startfixture::WriteTemplates(other.path(), 4));
    ASSERT_TRUE(list.BuildTemplateList(Local(other.path()), nullptr));
    ASSERT_TRUE(list.StartNextThumbnail(0));
    list.StopThumbnailWorker();
    EXPECT_FALSE(list.IsRunning());
    EXPECT_EQ(reading, 0);
    EXPECT_EQ(list.TakeOverThumbnail(), -1);
}
