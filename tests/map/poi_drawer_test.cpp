// The POI drawer of the map screen: filling and opening it, its thumbnails, and the photo viewer
// opened from them.
#include "map/map_director.h"

#include "map_screen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PoiDrawerTest : public MapScreenFixture
{
protected:
    // Opens the drawer on `poi` and lets it be laid out.
    void Show(const std::string& poi)
    {
        director->InitAndShowDrawer(poi);
        Step();
    }
    // Taps thumbnail `i` and lets the delayed snap run.
    void TapThumb(int i)
    {
        Tap(*thumb(i));
        StepSeconds(0.05);
    }
    bool viewerShown() const
    {
        return Find("MediaViewerControls")->computedStyle().display == ui::Display::Flex;
    }
};

TEST_F(PoiDrawerTest, StartsClosedAndOutOfSightAndClosesATenthOfASecondAfterStart)
{
    Step();
    std::vector<bool> changes;
    director->drawerManipulator()->DrawerVisibleChanged.Add(
        [&](bool visible) { changes.push_back(visible); });
    Step(3);
    EXPECT_TRUE(changes.empty());
    Open();
    EXPECT_EQ(changes, std::vector<bool>{false});
    EXPECT_FALSE(drawerOpen());
    // Its parent is displayed from the first opening on.
    EXPECT_EQ(Find("DrawerContainer")->computedStyle().display, ui::Display::None);

    Show("Olive");
    director->HideDrawer();
    ASSERT_GT(drawer()->layout().height, 0);
    EXPECT_FLOAT_EQ(drawer()->translate().y, drawer()->layout().height);
}

TEST_F(PoiDrawerTest, FillsTheTextsAndOneThumbnailPerPhotoInOrder)
{
    Open();
    Show("Rosemary");
    EXPECT_TRUE(drawerOpen());
    EXPECT_FLOAT_EQ(drawer()->translate().y, 0);
    EXPECT_EQ(Find("DrawerContainer")->computedStyle().display, ui::Display::Flex);
    EXPECT_EQ(Text("Title"), "Rosemary");
    EXPECT_EQ(Text("Subtitle"), "Rosemary subtitle");
    EXPECT_EQ(Text("ShortDescription"), "Short Rosemary.");
    EXPECT_EQ(Text("LongDescription"), "Long Rosemary.");
    ASSERT_EQ(photos()->childCount(), 2);
    EXPECT_EQ(thumb(0)->Q("photohere")->computedStyle().backgroundImage.path, "thumbs/rosemary_bush_thumb");
    EXPECT_EQ(thumb(1)->Q("photohere")->computedStyle().backgroundImage.path,
              "thumbs/rosemary_flowers_thumb");
    EXPECT_EQ(markedCount(), 0);

    // The next point replaces everything; one without photos has an empty row.
    Show("Bare Hedge");
    EXPECT_TRUE(drawerOpen());
    EXPECT_EQ(Text("Title"), "Bare Hedge");
    EXPECT_EQ(photos()->childCount(), 0);
}

TEST_F(PoiDrawerTest, AnUnknownTitleIsAnErrorAndLeavesTheDrawerAsItWas)
{
    Open();
    Show("Olive");
    director->InitAndShowDrawer("Oak");
    EXPECT_EQ(Text("Title"), "Olive");
    EXPECT_EQ(photos()->childCount(), 3);
    EXPECT_TRUE(log.Has("MapDirector: no point of interest titled \"Oak\" for the drawer")) << log.Dump();
}

TEST_F(PoiDrawerTest, OpeningForAPointResetsTheStripToItsStart)
{
    Open();
    Show("Damask Rose");
    ASSERT_GT(strip()->horizontalScroller().highValue(), 0);
    strip()->horizontalScroller().SetValue(400);
    Show("Damask Rose");
    EXPECT_FLOAT_EQ(strip()->horizontalScroller().value(), 0);
}

// A description longer than the drawer scrolls: its end can be brought into view and read.
TEST_F(PoiDrawerTest, ALongDescriptionScrollsToItsEndAndTheDrawerStaysOpen)
{
    Open();
    Show("Thyme");
    const ui::Element& text = *Own("DrawerContainer", "LongDescription");
    const float drawerBottom = Find("DrawerContainer")->worldBound().yMax();
    // Its box holds all its lines, and they reach far below the drawer.
    const ui::Rect box = text.layout();
    const ui::ComputedStyle& style = text.computedStyle();
    const float lines =
        panel.textMeasurer().Measure(Text("LongDescription"), style.fontSize, true, box.width).y;
    EXPECT_GE(box.height, lines);
    ASSERT_GT(text.worldBound().y + lines, drawerBottom + 200) << "the text is longer than the drawer";

    const ui::Vec2 at = Own("DrawerContainer", "ShortDescription")->worldBound().center();
    for (int i = 0; i < 4; ++i) {
        Drag(0, at, at - ui::Vec2{0, 500}, 8);
    }
    EXPECT_LE(text.worldBound().yMax(), drawerBottom);
    EXPECT_GT(text.worldBound().yMax(), drawerBottom - 100) << "scrolled as far as the text goes";
    EXPECT_TRUE(drawerOpen());
    EXPECT_FLOAT_EQ(drawer()->translate().y, 0);

    // The next point is read from its title on.
    Show("Thyme");
    EXPECT_FLOAT_EQ(drawerScroll()->verticalScroller().value(), 0);
}

// From the text at its top a downward drag is the drawer's; on scrolled text it scrolls back first.
TEST_F(PoiDrawerTest, ADownwardDragOnTheTextClosesTheDrawerOnlyFromTheTextsTop)
{
    Open();
    Show("Thyme");
    const ui::Vec2 at = Own("DrawerContainer", "ShortDescription")->worldBound().center();
    Drag(0, at, at - ui::Vec2{0, 400}, 8);
    const float scrolled = drawerScroll()->verticalScroller().value();
    ASSERT_NEAR(scrolled, 400, 1);

    Drag(0, at, at + ui::Vec2{0, 300}, 8);
    EXPECT_NEAR(drawerScroll()->verticalScroller().value(), scrolled - 300, 1);
    EXPECT_TRUE(drawerOpen());
    EXPECT_FLOAT_EQ(drawer()->translate().y, 0);

    // Back at the top, the same drag takes the drawer down, measured from the press.
    drawerScroll()->verticalScroller().SetValue(0);
    Step();
    const float height = drawer()->layout().height;
    Drag(0, at, at + ui::Vec2{0, 0.6f * height}, 12, false);
    EXPECT_NEAR(drawer()->translate().y, 0.6f * height, 0.01);
    EXPECT_FLOAT_EQ(drawerScroll()->verticalScroller().value(), 0);
    LiftFingers();
    EXPECT_FALSE(drawerOpen());
}

// Within the touch slop a press on the text scrolls nothing and moves no drawer.
TEST_F(PoiDrawerTest, AJitterOnTheTextScrollsNothing)
{
    Open();
    Show("Thyme");
    const ui::Vec2 at = Own("DrawerContainer", "ShortDescription")->worldBound().center();
    for (const ui::Vec2 jitter : {ui::Vec2{0, -15}, ui::Vec2{0, 15}}) {
        Drag(0, at, at + jitter, 3);
        EXPECT_FLOAT_EQ(drawerScroll()->verticalScroller().value(), 0);
        EXPECT_FLOAT_EQ(drawer()->translate().y, 0);
        EXPECT_TRUE(drawerOpen());
    }
}

TEST_F(PoiDrawerTest, AThumbnailOpensTheViewerOnItsPhotoAndMarksIt)
{
    Open();
    Show("Olive");
    TapThumb(1);

    EXPECT_TRUE(log.Has("let's show photo olive_fruit.jpg")) << log.Dump();
    EXPECT_TRUE(log.Has("photo pressed: olive_fruit.jpg, index: 1"));
    EXPECT_TRUE(log.Has("SnapToPhoto 1"));
    EXPECT_TRUE(viewerShown());
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(viewer->carouselManipulator()->MediaIndex(), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_EQ(markedCount(), 1);
    EXPECT_EQ(carouselControls()->parent(), Find("thumbCarouselPlaceHolder"));

    // Another thumbnail, with the viewer open, keeps the pages and only moves the carousel.
    TapThumb(2);
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(viewer->carouselManipulator()->MediaIndex(), 2);
    EXPECT_TRUE(marked(2));
    EXPECT_EQ(markedCount(), 1);
    EXPECT_EQ(log.Count("Show.."), 2);
}

TEST_F(PoiDrawerTest, AThumbnailTapThatJittersStillOpensTheViewerAndTheDrawerStays)
{
    Open();
    Show("Olive");
    const ui::Vec2 at = thumb(1)->worldBound().center();
    const ui::Vec3 drawerBefore = Find("DrawerPanel")->translate();
    FingerDown(0, at);
    Step();
    FingerMove(0, at + ui::Vec2{8, 10});  // 13 px, within the touch slop
    Step();
    FingerUp(0, at + ui::Vec2{8, 10});
    StepSeconds(0.05);

    EXPECT_TRUE(viewerShown());
    EXPECT_TRUE(log.Has("photo pressed: olive_fruit.jpg, index: 1")) << log.Dump();
    EXPECT_EQ(Find("DrawerPanel")->translate(), drawerBefore);
    EXPECT_TRUE(director->drawerManipulator()->DrawerVisible());
}

// Past the touch slop the thumbnail lets the finger go and the drawer takes the drag over from the
// press point, however far it goes.
TEST_F(PoiDrawerTest, ADownwardDragStartingOnAThumbnailClosesTheDrawer)
{
    Open();
    Show("Olive");
    const ui::Vec2 at = thumb(1)->worldBound().center();
    const float height = drawer()->layout().height;
    Drag(0, at, at + ui::Vec2{0, 0.6f * height}, 12, false);
    EXPECT_NEAR(drawer()->translate().y, 0.6f * height, 0.01) << "the whole travel since the press";
    LiftFingers();
    StepSeconds(0.05);
    EXPECT_FALSE(drawerOpen());
    EXPECT_FALSE(viewerShown());
    EXPECT_FALSE(log.Has("let's show photo olive_fruit.jpg")) << log.Dump();
}

// A short downward drag from a thumbnail springs the drawer back and opens nothing.
TEST_F(PoiDrawerTest, AShortDragStartingOnAThumbnailOpensNoPhoto)
{
    Open();
    Show("Olive");
    const ui::Vec2 at = thumb(0)->worldBound().center();
    Drag(0, at, at + ui::Vec2{0, 120}, 6);
    StepSeconds(0.05);
    EXPECT_TRUE(drawerOpen());
    EXPECT_FLOAT_EQ(drawer()->translate().y, 0);
    EXPECT_FALSE(viewerShown());
}

TEST_F(PoiDrawerTest, TheMarkFollowsASwipeInTheViewer)
{
    Open();
    Show("Olive");
    TapThumb(0);
    Drag(0, {900, 700}, {300, 700}, 10);
    Step();
    EXPECT_EQ(viewer->carouselManipulator()->MediaIndex(), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_EQ(markedCount(), 1);
}

TEST_F(PoiDrawerTest, TheStripScrollsToTheShareOfAThumbnailOutOfView)
{
    Open();
    Show("Damask Rose");  // ten photos, about three and a half in view
    TapThumb(0);
    const float high = strip()->horizontalScroller().highValue();
    ASSERT_GT(high, 0);

    director->SnapToPhoto(5);
    EXPECT_TRUE(marked(5));
    EXPECT_FLOAT_EQ(strip()->horizontalScroller().value(), 5.0f / 9.0f * high);

    // A thumbnail wholly in view leaves the strip where it is.
    Step();
    director->SnapToPhoto(6);
    EXPECT_TRUE(marked(6));
    EXPECT_FLOAT_EQ(strip()->horizontalScroller().value(), 5.0f / 9.0f * high);
}

TEST_F(PoiDrawerTest, APageWithoutItsThumbnailMarksNothing)
{
    Open();
    Show("Rosemary");
    TapThumb(0);
    // The drawer moves on to a point with fewer photos while the viewer still shows two pages.
    director->InitAndShowDrawer("Dog Rose");
    Step();
    director->SnapToPhoto(1);
    EXPECT_EQ(viewer->carouselManipulator()->MediaIndex(), 1);
    EXPECT_EQ(photos()->childCount(), 1);
    EXPECT_EQ(markedCount(), 0);
    EXPECT_FLOAT_EQ(strip()->horizontalScroller().value(), 0);
}

TEST_F(PoiDrawerTest, ClosingTheViewerClearsMarksAndCarouselAndPutsTheStripBack)
{
    Open();
    Show("Olive");
    ui::Element* texts = drawerTexts();
    const int place = texts->IndexOf(carouselControls());
    TapThumb(1);
    ASSERT_TRUE(marked(1));

    Tap(*Find("CloseButton"));
    EXPECT_FALSE(viewerShown());
    EXPECT_FALSE(viewer->enabled());
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(markedCount(), 0);
    EXPECT_EQ(carouselControls()->parent(), texts);
    EXPECT_EQ(texts->IndexOf(carouselControls()), place);

    // Opening again, from another point's thumbnail, loads that point's pages.
    Show("Rosemary");
    TapThumb(1);
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(viewer->carouselManipulator()->MediaIndex(), 1);
    EXPECT_TRUE(marked(1));
}

// The panel's pictures: each found with a size, and the paths asked to be prefetched, in order.
class RecordedPictures : public ui::PictureSource
{
public:
    ui::Picture Find(const std::string& path) override { return ui::Picture(path, 4, 3); }
    void Prefetch(const std::string& path) override { prefetched.push_back(path); }
    std::vector<std::string> prefetched;
};

// The viewer opens only from the drawer: its photos (of the point last put in the drawer) are
// prefetched the frame after the drawer's thumbnails, which the drawer's first layout waits for,
// and the viewer's pages show those pictures.
TEST_F(PoiDrawerTest, TheDrawersPhotosArePrefetchedTheFrameAfterItsThumbnails)
{
    RecordedPictures pictures;
    panel.SetPictureSource(&pictures);
    Open();
    pictures.prefetched.clear();
    director->InitAndShowDrawer("Olive");
    director->InitAndShowDrawer("Thyme");  // another point before the next frame
    const std::vector<std::string> thumbs = {"thumbs/olive_tree_thumb", "thumbs/olive_fruit_thumb",
                                             "thumbs/olive_bark_thumb", "thumbs/thyme_thumb",
                                             "thumbs/thyme.tar_thumb",  "thumbs/thyme_thumb"};
    EXPECT_EQ(pictures.prefetched, thumbs);
    Step();
    std::vector<std::string> withPhotos = thumbs;
    withPhotos.insert(withPhotos.end(), {"thyme", "thyme.tar", "thyme"});
    EXPECT_EQ(pictures.prefetched, withPhotos);
    Step(5);
    EXPECT_EQ(pictures.prefetched.size(), withPhotos.size()) << "once per opening";

    TapThumb(1);
    ASSERT_EQ(pages(), 3);
    const std::vector<std::string> shown = {"thyme", "thyme.tar", "thyme"};
    for (int i = 0; i < pages(); ++i) {
        EXPECT_EQ(viewer->carouselPanel()->ChildAt(i)->Q("photohere")->computedStyle().backgroundImage,
                  ui::Picture(shown[i], 4, 3))
            << i;
    }
    panel.SetPictureSource(nullptr);
}

TEST_F(PoiDrawerTest, TheViewerAskingToHideIsClosedByTheMap)
{
    Open();
    Show("Olive");
    TapThumb(2);
    viewer->WantsToHide.Raise();
    EXPECT_FALSE(viewerShown());
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(markedCount(), 0);
    EXPECT_EQ(carouselControls()->parent(), drawerTexts());
}

}  // namespace

// Pins are named by the titles of their points of interest, so a title may be the name of one of
// the screen's own elements; the screen still finds its own.
class PartNamedPoisTest : public PoiDrawerTest
{
protected:
    void SetUp() override
    {
        garden = "../tests/map/data/part_names_garden.json";
        PoiDrawerTest::SetUp();
        Open();
    }
};

TEST_F(PartNamedPoisTest, TheDrawerShowsEachPointWhateverTheTitles)
{
    ASSERT_EQ(PinNames().size(), 15u);
    for (const std::string& title : PinNames()) {
        Show(title);
        EXPECT_EQ(Text("Title"), title);
        EXPECT_EQ(Text("Subtitle"), title + " subtitle");
        EXPECT_EQ(Text("ShortDescription"), "Short " + title + ".");
        EXPECT_EQ(Text("LongDescription"), "Long " + title + ".");
        EXPECT_EQ(Own("DrawerContainer", "Photos")->childCount(), 2) << title;
    }
    for (ui::Element* p : pins()->Children()) {
        EXPECT_EQ(p->childCount(), 0) << p->name();
        EXPECT_EQ(static_cast<ui::TextElement*>(p)->text(), "") << p->name();
    }
}

TEST_F(PartNamedPoisTest, ThePhotoViewerOpensSwipesAndClosesWhateverTheTitles)
{
    for (const char* title : {"CarouselPanel", "MediaViewerControls", "CloseButton", "CarouselControls"}) {
        Show(title);
        TapThumb(1);
        ui::Element* controls = Own("MediaViewerControls", "MediaViewerControls");
        EXPECT_EQ(controls->computedStyle().display, ui::Display::Flex) << title;
        EXPECT_EQ(viewer->carouselPanel(), Own("MediaViewerControls", "CarouselPanel")) << title;
        EXPECT_EQ(pages(), 2) << title;
        EXPECT_TRUE(marked(1)) << title;
        EXPECT_EQ(carouselControls()->parent(), Own("MediaViewerControls", "thumbCarouselPlaceHolder"))
            << title;
        Tap(*Own("MediaViewerControls", "CloseButton"));
        EXPECT_EQ(controls->computedStyle().display, ui::Display::None) << title;
        EXPECT_EQ(pages(), 0) << title;
        EXPECT_EQ(pin(title)->childCount(), 0) << title;
    }
}

// With the shipped scene values, doubling the fingers' distance about doubles a photo's scale.
TEST_F(PoiDrawerTest, DoublingTheFingersDistanceRoughlyDoublesThePhotosScale)
{
    Open();
    Show("Olive");
    TapThumb(0);
    ASSERT_TRUE(viewerShown());
    Pinch({540, 960}, 400, 800, 8, false);
    EXPECT_NEAR(viewer->currentScale(), 2, 0.05);
    LiftFingers();
}

// The opacity a thumbnail is drawn with: the renderer multiplies the opacities down the tree.
float DrawnOpacity(const ui::Element& element)
{
    float opacity = 1;
    for (const ui::Element* e = &element; e; e = e->parent()) {
        opacity *= e->computedStyle().opacity;
    }
    return opacity;
}

// While the photo is dragged down to be dismissed, the thumbnail strip under it fades with it,
// and comes back whole when the photo is let go short of dismissing.
TEST_F(PoiDrawerTest, TheThumbnailStripFadesWithThePhotoDraggedDown)
{
    Open();
    Show("Olive");
    TapThumb(1);
    ASSERT_TRUE(viewerShown());
    const ui::Element& shown = *thumb(1);
    ASSERT_TRUE(panel.visualTree().worldBound().Contains(shown.worldBound().center()));
    EXPECT_FLOAT_EQ(DrawnOpacity(shown), 1);

    Drag(0, {540, 700}, {540, 700 + 1920 / 4.0f}, 10, false);
    EXPECT_NEAR(DrawnOpacity(shown), 0.75f, 0.01f);
    EXPECT_NEAR(DrawnOpacity(*thumb(0)), 0.75f, 0.01f);
    LiftFingers();
    EXPECT_TRUE(viewerShown());
    EXPECT_FLOAT_EQ(DrawnOpacity(shown), 1);
}

// Escape, the back gesture: the photo viewer first (as the map closes it), then the drawer.
TEST_F(PoiDrawerTest, EscapeClosesTheViewerThenTheDrawer)
{
    Open();
    Show("Olive");
    TapThumb(1);
    ASSERT_TRUE(viewerShown());
    log.Clear();
    inputQueue.KeyDown(ui::KeyCode::Escape);
    Step();
    EXPECT_FALSE(viewerShown());
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(carouselControls()->parent(), drawerTexts());
    EXPECT_TRUE(drawerOpen());

    inputQueue.KeyDown(ui::KeyCode::Escape);
    Step();
    EXPECT_FALSE(drawerOpen());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Dump();
}
