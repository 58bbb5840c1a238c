// The global toasts: the pending queue, its timing, duplicates and blanks, and a queue that
// outlives its layer.
#include <gtest/gtest.h>

#include "eng/Label.h"
#include "global/OverlayFixture.h"
#include "modules/global/GlobalView.h"
#include "modules/global/components/Toast.h"
#include "res/GameTxt.h"
#include "runtime/Runtime.h"

using namespace rarov;

namespace {

class ToastTest : public test::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        view = GlobalView::create();
        scene->addChild(view, view->getLocalZOrder());
    }
    void TearDown() override {
        view.reset();
        OverlayFixture::TearDown();
    }
    void toast(const std::string& text) { view->showToast(ToastArgs{text}); }
    std::vector<std::shared_ptr<eng::Node>> pictures() const {
        auto node = Toast::getToastNode(view->toastState());
        return node ? node->getChildren() : std::vector<std::shared_ptr<eng::Node>>{};
    }
    static std::string textOf(const std::shared_ptr<eng::Node>& picture) {
        for (const auto& c : picture->getChildren())
            if (auto* l = dynamic_cast<eng::Label*>(c.get())) return l->getString();
        return "";
    }
    const std::vector<std::string>& pending() const { return view->toastState().tbToastTxt; }

    std::shared_ptr<GlobalView> view;
};

TEST_F(ToastTest, BlankOrMissingTextsShowNothing) {
    for (const char* blank : {"", " ", "   ", "\t", " \n \r "}) {
        SCOPED_TRACE(testing::Message() << '"' << blank << '"');
        toast(blank);
        EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
        EXPECT_TRUE(pending().empty());
    }
    // A record that names no parent cannot be shown either.
    auto state = std::make_shared<ToastState>();
    Toast::showToast(state, ToastArgs{"no parent"});
    EXPECT_EQ(Toast::getToastNode(*state), nullptr);
    EXPECT_TRUE(state->tbToastTxt.empty());
}

TEST_F(ToastTest, ASecondRequestForTheTextFadingInShowsOnceThenIsAcceptedAgain) {
    toast("Seat taken");
    auto node = Toast::getToastNode(view->toastState());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), view.get());
    EXPECT_EQ(node->getLocalZOrder(), Toast::kZOrder);
    advance(0.2);
    toast("Seat taken");
    EXPECT_EQ(pending(), std::vector<std::string>{"Seat taken"});
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(textOf(pictures()[0]), "Seat taken");

    // Faded in: the text has left the queue and the same text is a new toast.
    advance(0.4);
    EXPECT_GT(pictures()[0]->getOpacity(), 240);
    EXPECT_TRUE(pending().empty());
    toast("Seat taken");
    EXPECT_EQ(pictures().size(), 2u);
}

TEST_F(ToastTest, DistinctTextsComeInOneASecondAndPushTheOlderOnesUp) {
    toast("first");
    toast("second");
    toast("third");
    EXPECT_EQ(pending(), (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_EQ(pictures().size(), 1u);
    const float y0 = pictures()[0]->getPositionY();
    EXPECT_FLOAT_EQ(y0, director()->getWinSize().height * 0.54f);

    // The second picture comes when the first has faded in, and waits 0.5 s itself.
    advance(0.55);
    ASSERT_EQ(pictures().size(), 2u);
    EXPECT_EQ(textOf(pictures()[1]), "second");
    advance(0.3);  // t = 0.85
    EXPECT_EQ(pictures()[1]->getOpacity(), 0);
    advance(0.35);  // t = 1.2
    EXPECT_NEAR(pictures()[0]->getPositionY(), y0 + Toast::kPushUp, 0.01);
    advance(0.4);  // t = 1.6: faded in, and the third has come
    EXPECT_GT(pictures()[1]->getOpacity(), 240);
    ASSERT_EQ(pictures().size(), 3u);
    EXPECT_EQ(textOf(pictures()[2]), "third");
    advance(0.4);  // t = 2.0
    EXPECT_NEAR(pictures()[0]->getPositionY(), y0 + 2 * Toast::kPushUp, 0.01);
    EXPECT_NEAR(pictures()[1]->getPositionY(), y0 + Toast::kPushUp, 0.01);
    EXPECT_FLOAT_EQ(pictures()[2]->getPositionY(), y0);

    // Each goes 3 s after it came (3.5 s when it waited): at 3, 4 and 5 s.
    advance(1.05);  // t = 3.05
    EXPECT_EQ(pictures().size(), 2u);
    advance(1.0);  // t = 4.05
    EXPECT_EQ(pictures().size(), 1u);
    advance(0.9);  // t = 4.95
    EXPECT_NE(Toast::getToastNode(view->toastState()), nullptr);
    advance(0.1);
    EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
    EXPECT_TRUE(view->toastState().tbToastBG.empty());
}

TEST_F(ToastTest, ASecondToastWhileTheFirstFadesOutStaysItsFullTime) {
    toast("first");
    advance(1.0);  // fading out now
    toast("second");
    ASSERT_EQ(pictures().size(), 2u);
    advance(0.45);
    EXPECT_EQ(pictures()[1]->getOpacity(), 0);
    advance(0.6);
    EXPECT_GT(pictures()[1]->getOpacity(), 240);
    advance(1.1);  // t = 3.15: the first is gone
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(textOf(pictures()[0]), "second");
    advance(1.25);  // t = 4.4, 3.4 s after it came
    EXPECT_NE(Toast::getToastNode(view->toastState()), nullptr);
    advance(0.2);
    EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
}

TEST_F(ToastTest, RemoveToastTakesEverythingAtOnce) {
    toast("a");
    toast("b");
    view->removeToast();
    EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
    EXPECT_TRUE(pending().empty());
    advance(4);
    // A removed queue does not come back, and the next toast shows at once.
    EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
    toast("b");
    EXPECT_EQ(pictures().size(), 1u);
}

TEST_F(ToastTest, TextsLeftByALayerThatWentDoNotBlockTheNextLayer) {
    toast("a");
    toast("b");
    view->removeFromParent(true);
    view = GlobalView::create();
    scene->addChild(view, view->getLocalZOrder());
    toast("c");
    auto node = Toast::getToastNode(view->toastState());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), view.get());
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(textOf(pictures()[0]), "c");
    EXPECT_EQ(pending(), std::vector<std::string>{"c"});
}

TEST_F(ToastTest, APictureIsAtLeastItsMinimumAndALongTextStaysInsideTheWindow) {
    const float win = director()->getWinSize().width;
    struct Case {
        std::string text;
        float minWidth, maxWidth;
    } cases[] = {
        {"OK", Toast::kMinWidth, Toast::kMinWidth},
        {std::string(200, 'W'), Toast::kMinWidth, win * 0.98f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        view->removeToast();
        toast(c.text);
        ASSERT_EQ(pictures().size(), 1u);
        const auto picture = pictures()[0];
        EXPECT_GE(picture->getContentSize().width, c.minWidth - 0.01f);
        EXPECT_LE(picture->getContentSize().width, c.maxWidth + 0.01f);
        EXPECT_FLOAT_EQ(picture->getContentSize().height, Toast::kHeight);
        for (const auto& child : picture->getChildren())
            EXPECT_LE(child->getContentSize().width, picture->getContentSize().width - Toast::kTextMargin + 0.5f);
    }
}

// A server's text of any length is cut to what a toast can show before it becomes a texture; the
// queue keeps the text as it came, so the same text is still recognised.
TEST_F(ToastTest, AHugeTextIsCutToWhatAToastShows) {
    std::string huge;
    while (huge.size() < 100 * 1024) huge += "Server says no. ";
    toast(huge);
    ASSERT_EQ(pictures().size(), 1u);
    const std::string shown = textOf(pictures()[0]);
    EXPECT_EQ(shown, huge.substr(0, Toast::kMaxChars) + "\u2026");
    EXPECT_EQ(pending(), std::vector<std::string>{huge});
    toast(huge);
    EXPECT_EQ(pending().size(), 1u);
    // Texts that fit are shown whole.
    view->removeToast();
    toast("Seat taken");
    EXPECT_EQ(textOf(pictures()[0]), "Seat taken");
}

TEST_F(ToastTest, TheQueueBelongsToTheLoadsGlobalView) {
    toast("a");
    toast("b");
    EXPECT_EQ(view->toastState().tbToastTxt.size(), 2u);
    // A rebuilt load makes a new global view: it starts with nothing, and the old queue's
    // pending steps, which go with the old scene, reach nothing of it.
    view.reset();
    scene->removeAllChildren();
    director()->reset();
    rt.reset();
    test::resetEngine(dir);
    rt = RarovMain::load(test::makeHost().services());
    scene = eng::Scene::create();
    director()->runWithScene(scene);
    view = GlobalView::create();
    scene->addChild(view, view->getLocalZOrder());
    advance(5);
    EXPECT_TRUE(view->toastState().tbToastTxt.empty());
    EXPECT_EQ(Toast::getToastNode(view->toastState()), nullptr);
    toast("c");
    EXPECT_EQ(view->toastState().tbToastTxt, std::vector<std::string>{"c"});
}

}  // namespace
