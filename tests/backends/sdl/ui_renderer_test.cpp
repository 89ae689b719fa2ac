#include "backends/sdl/ui_renderer.h"

#include "backends/sdl/picture_cache.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/text_layout.h"
#include "backends/sdl/text_textures.h"
#include "backends/sdl/ui_hooks.h"
#include "platform/engine/log.h"
#include "platform/ui/child_bounds.h"
#include "platform/ui/document.h"
#include "platform/ui/element.h"
#include "platform/ui/image.h"
#include "platform/ui/live_picture.h"
#include "platform/ui/panel.h"
#include "platform/ui/style_sheet.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "sdl_fixture.h"

#include <SDL_image.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace backends::sdl;

namespace {

using Rgb = std::array<int, 3>;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 128, 0};
constexpr Rgb kBlue{0, 0, 255};

// A panel drawn on a half-size headless screen (540 x 960): panel point (x, y) is pixel (x/2, y/2).
struct UiRendererTest : SdlFixture
{
    std::unique_ptr<HeadlessScreen> screen;
    std::optional<TextLayout> layout;
    std::optional<TextTextures> textures;
    std::optional<PictureCache> pictures;
    std::optional<UiRenderer> renderer;
    ui::Panel panel;

    void SetUp() override
    {
        SdlFixture::SetUp();
        screen = std::move(HeadlessScreen::Create(540, 960).value());
        layout.emplace(*fonts);
        textures.emplace(screen->renderer(), *fonts);
        pictures.emplace(screen->renderer(), std::vector<std::string>{folder.string()});
        renderer.emplace(screen->renderer(), *layout, *textures, *pictures);
        panel.SetScreenSize(540, 960);
    }

    // An absolutely placed box of panel pixels under `parent` (the root when null).
    ui::Element* Box(const char* name, float left, float top, float width, float height, ui::Color background,
                     ui::Element* parent = nullptr)
    {
        auto* box = (parent ? parent : &panel.visualTree())->Add(std::make_unique<ui::Element>(name));
        auto& s = box->style();
        s.SetPosition(ui::Position::Absolute);
        s.SetLeft(ui::Length::Px(left));
        s.SetTop(ui::Length::Px(top));
        s.SetWidth(ui::Length::Px(width));
        s.SetHeight(ui::Length::Px(height));
        s.SetBackgroundColor(background);
        return box;
    }
    void Draw()
    {
        panel.UpdateLayout();
        renderer->Draw(panel);
    }
    // How many pixels of a panel rectangle are nearly `color`.
    int Count(float x0, float y0, float x1, float y1, Rgb color)
    {
        int count = 0;
        for (int y = int(y0 / 2); y < int(y1 / 2); ++y) {
            for (int x = int(x0 / 2); x < int(x1 / 2); ++x) {
                SDL_Color c = screen->PixelAt(x, y);
                count += std::abs(c.r - color[0]) + std::abs(c.g - color[1]) + std::abs(c.b - color[2]) < 60;
            }
        }
        return count;
    }
    // The colour at a panel point.
    Rgb At(float x, float y)
    {
        SDL_Color c = screen->PixelAt(int(x / 2), int(y / 2));
        return {c.r, c.g, c.b};
    }
    // A 40 x 40 picture of one colour in the test's folder.
    void SavePicture(const char* name, Uint8 r, Uint8 g, Uint8 b)
    {
        SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ABGR8888));
        SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, r, g, b));
        ASSERT_EQ(IMG_SavePNG(image.get(), (folder / name).c_str()), 0);
    }
};

const ui::Color kRedColor = ui::Color::Rgba8(255, 0, 0);
const ui::Color kGreenColor = ui::Color::Rgba8(0, 128, 0);
const ui::Color kBlueColor = ui::Color::Rgba8(0, 0, 255);

TEST_F(UiRendererTest, FixtureDocumentDrawsAsItsSheetSays)
{
    ui::DocumentLibrary library;
    auto fixture = library.Template(GARDEN_TEST_DATA_DIR "/fixture/fixture.uxml");
    ASSERT_TRUE(fixture.ok()) << fixture.error().ToString();
    panel.visualTree().Add(fixture.value()->Instantiate());
    Draw();
    const Rgb headerGreen{46, 125, 50};
    EXPECT_EQ(At(1000, 250), headerGreen);
    EXPECT_GT(Count(40, 40, 1040, 160, kWhite), 300);  // the title's glyphs
    EXPECT_EQ(Count(600, 40, 1040, 160, kWhite), 0);   // and only where the text is
    EXPECT_EQ(At(200, 600), kBlue);                    // the card
    EXPECT_EQ(At(104, 404), kWhite);                   // outside its rounded corner
    EXPECT_EQ(At(450, 550), kRed);                     // the wide child inside the card
    EXPECT_EQ(At(520, 550), kWhite);                   // and cut at the card's edge
    EXPECT_EQ(Count(600, 400, 900, 700, kRed), 0);     // hidden and undisplayed boxes
    EXPECT_NEAR(At(750, 1350)[0], 128, 2);             // half-transparent black
    EXPECT_EQ(At(800, 700), (Rgb{0, 0, 0}));           // the turned bar stands upright
    EXPECT_EQ(At(650, 820), kWhite);
}

TEST_F(UiRendererTest, BoxesInTreeOrderWithHiddenAndUndisplayedLeftOut)
{
    Box("ground", 0, 0, 1080, 400, kGreenColor);
    Box("over", 100, 100, 200, 200, kBlueColor);
    Box("hidden", 500, 100, 200, 200, kRedColor)->style().SetVisibility(ui::Visibility::Hidden);
    Box("gone", 800, 100, 200, 200, kRedColor)->style().SetDisplay(ui::Display::None);
    // A hidden parent's visible child still shows.
    auto* hiddenParent = Box("hiddenParent", 0, 600, 400, 400, kRedColor);
    hiddenParent->style().SetVisibility(ui::Visibility::Hidden);
    Box("shown", 100, 100, 100, 100, kBlueColor, hiddenParent)
        ->style()
        .SetVisibility(ui::Visibility::Visible);
    Draw();
    EXPECT_EQ(At(50, 50), kGreen);
    EXPECT_EQ(At(200, 200), kBlue);
    EXPECT_EQ(At(600, 200), kGreen);  // hidden: the ground shows through
    EXPECT_EQ(At(900, 200), kGreen);  // display none
    EXPECT_EQ(At(50, 650), kWhite);   // the hidden parent's own box
    EXPECT_EQ(At(150, 750), kBlue);
    EXPECT_EQ(At(50, 1500), kWhite);  // the panel's own background
}

TEST_F(UiRendererTest, TheTopChildIsDrawnOverItsSiblings)
{
    auto* parent = Box("parent", 0, 0, 1080, 400, kGreenColor);
    auto* under = Box("first", 100, 100, 200, 200, kBlueColor, parent);
    Box("second", 200, 100, 200, 200, kRedColor, parent);
    Draw();
    EXPECT_EQ(At(250, 200), kRed);
    parent->SetTopChild(under);
    Draw();
    EXPECT_EQ(At(250, 200), kBlue);
    EXPECT_EQ(At(350, 200), kRed);
    EXPECT_EQ(parent->ChildAt(0), under);
}

TEST_F(UiRendererTest, OverflowHiddenCutsChildrenAtThePaddingBox)
{
    auto* card = Box("card", 100, 100, 400, 300, kGreenColor);
    card->style().SetOverflow(ui::Overflow::Hidden);
    card->style().SetBorderRightWidth(20);
    card->style().SetBorderColor(kRedColor);
    Box("wide", 200, 100, 600, 100, kBlueColor, card);  // reaches x = 900 on the panel
    Box("free", 200, 400, 600, 100, kBlueColor);        // a sibling: not clipped
    Draw();
    EXPECT_EQ(At(450, 250), kBlue);
    EXPECT_EQ(At(450, 150), kGreen);
    EXPECT_EQ(At(490, 250), kRed);    // the right border is drawn over nothing of the child
    EXPECT_EQ(At(520, 250), kWhite);  // past the card
    EXPECT_EQ(At(700, 250), kWhite);
    EXPECT_EQ(At(700, 450), kBlue);
}

// An opaque box over the whole panel (a screen, the photo viewer) hides what is painted before it,
// so that is not drawn at all; the frame is the same. A box that lets anything before it show is
// no cover: translucent, rounded, a pixel short of the panel, turned, or cut by a smaller parent.
TEST_F(UiRendererTest, WhatAnOpaqueScreenCoversIsNotDrawn)
{
    SurfacePtr image(
        SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 24, SDL_PIXELFORMAT_RGB24));  // no alpha: opaque
    SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 0, 128, 0));
    ASSERT_EQ(IMG_SavePNG(image.get(), (folder / "ground.png").c_str()), 0);
    // An opaque picture over the overlay's box, which starts `left` panel pixels (half a screen
    // pixel each) from the panel's edge.
    auto picture = [](float left) {
        return [left](ui::Element& overlay) {
            overlay.style().SetBackgroundColor(ui::Color::Transparent());
            overlay.style().SetBackgroundImage(ui::Picture("ground"));
            overlay.style().SetLeft(ui::Length::Px(left));
            overlay.style().SetWidth(ui::Length::Px(1080 - 2 * left));
        };
    };
    struct Case
    {
        const char* name;
        std::function<void(ui::Element& overlay)> change;
        bool covers;
    };
    const Case cases[] = {
        {"picture", picture(0), true},
        {"pictureAPixelBeyond", picture(-2.5f), true},
        {"pictureLessThanAPixelBeyond", picture(-1), false},  // where its edge is rounded to is unsure
        {"opaque", [](ui::Element&) {}, true},
        {"topChildOfItsParent", [](ui::Element& overlay) { overlay.parent()->SetTopChild(&overlay); }, true},
        {"translucent", [](ui::Element& overlay) { overlay.style().SetOpacity(0.5f); }, false},
        {"translucentColour",
         [](ui::Element& overlay) { overlay.style().SetBackgroundColor(ui::Color::Rgba8(0, 128, 0, 200)); },
         false},
        {"rounded", [](ui::Element& overlay) { overlay.style().SetBorderTopLeftRadius(40); }, false},
        {"pixelShort", [](ui::Element& overlay) { overlay.style().SetWidth(ui::Length::Px(1076)); }, false},
        {"turned", [](ui::Element& overlay) { overlay.SetRotate(1); }, false},
        {"cutByItsParent",
         [](ui::Element& overlay) {
             overlay.parent()->style().SetOverflow(ui::Overflow::Hidden);
             overlay.parent()->style().SetHeight(ui::Length::Px(1800));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scene = Box("scene", 0, 0, 1080, 1920, ui::Color::Rgba8(0, 0, 0, 0));
        for (int i = 0; i < 30; ++i) {
            Box("under", float(i * 30), float(i * 60), 200, 200, kRedColor, scene);
        }
        auto* holder = Box("holder", 0, 0, 1080, 1920, ui::Color::Rgba8(0, 0, 0, 0), scene);
        auto* overlay = Box("overlay", 0, 0, 1080, 1920, kGreenColor, holder);
        Box("card", 100, 100, 200, 200, kBlueColor, overlay);
        Box("after", 900, 1700, 100, 100, kBlueColor, scene);  // painted after the cover: drawn
        c.change(*overlay);
        Draw();
        Draw();  // the picture read
        panel.visualTree().RemoveAt(0);
        if (!c.covers) {
            EXPECT_GT(renderer->drawCalls(), 30u);  // the 30 boxes under it among them
            continue;
        }
        EXPECT_EQ(renderer->drawCalls(), 3u);  // the overlay, its card and the box after it
        if (c.name == std::string("opaque")) {
            EXPECT_EQ(Count(0, 0, 1080, 1920, kGreen), 540 * 960 - 100 * 100 - 50 * 50);
            EXPECT_EQ(Count(100, 100, 300, 300, kBlue), 100 * 100);
            EXPECT_EQ(Count(900, 1700, 1000, 1800, kBlue), 50 * 50);
        }
    }
}

TEST_F(UiRendererTest, OpacityMultipliesDownTheTree)
{
    auto* outer = Box("outer", 100, 100, 400, 400, ui::Color::Black());
    outer->style().SetOpacity(0.5f);
    Box("inner", 200, 200, 100, 100, ui::Color::Black(), outer)->style().SetOpacity(0.5f);
    Box("invisible", 600, 100, 100, 100, ui::Color::Black())->style().SetOpacity(0);
    Draw();
    // Black at 0.5 over white is 128; the inner box is black at 0.25 over that: 96.
    EXPECT_NEAR(At(150, 150)[0], 128, 2);
    EXPECT_NEAR(At(350, 350)[0], 96, 2);
    EXPECT_EQ(At(650, 150), kWhite);
}

TEST_F(UiRendererTest, TranslationScaleAndRotationMoveTheBox)
{
    auto* moved = Box("moved", 0, 0, 100, 100, kRedColor);
    moved->SetTranslate({500, 100, 0});
    auto* grown = Box("grown", 100, 600, 100, 100, kBlueColor);
    grown->SetScale(2);  // about its centre: covers 50..250
    auto* turned = Box("turned", 600, 900, 400, 40, kGreenColor);
    turned->SetRotate(90);  // about its centre (800, 920): now 40 wide and 400 tall
    Draw();
    EXPECT_EQ(At(50, 50), kWhite);
    EXPECT_EQ(At(550, 150), kRed);
    EXPECT_EQ(At(60, 610), kBlue);
    EXPECT_EQ(At(240, 740), kBlue);
    EXPECT_EQ(At(240, 760), kWhite);
    EXPECT_EQ(At(800, 760), kGreen);
    EXPECT_EQ(At(800, 1080), kGreen);
    EXPECT_EQ(At(640, 920), kWhite);
}

TEST_F(UiRendererTest, RoundedCornersAndBordersWithRadius)
{
    auto* round = Box("round", 100, 100, 400, 400, kBlueColor);
    round->style().SetBorderTopLeftRadius(100);
    round->style().SetBorderTopWidth(20);
    round->style().SetBorderBottomWidth(20);
    round->style().SetBorderColor(kRedColor);
    Draw();
    EXPECT_EQ(At(110, 110), kWhite);  // outside the round corner
    EXPECT_EQ(At(300, 110), kRed);    // top border
    EXPECT_EQ(At(300, 490), kRed);    // bottom border
    EXPECT_EQ(At(300, 300), kBlue);
    EXPECT_EQ(At(490, 110), kRed);  // the other corners are sharp
}

TEST_F(UiRendererTest, BackgroundPictureScaleModesAndTint)
{
    // A picture twice as wide as high: red on the left half, blue on the right half.
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ABGR8888));
    SDL_Rect left{0, 0, 100, 100};
    SDL_Rect right{100, 0, 100, 100};
    SDL_FillRect(image.get(), &left, SDL_MapRGB(image->format, 255, 0, 0));
    SDL_FillRect(image.get(), &right, SDL_MapRGB(image->format, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(image.get(), (folder / "halves.png").c_str()), 0);

    auto picture = [&](const char* name, float left, float top, ui::ScaleMode mode) {
        auto* box = Box(name, left, top, 400, 400, ui::Color::Transparent());
        box->style().SetBackgroundImage(ui::Picture("halves"));
        box->style().SetBackgroundScaleMode(mode);
        return box;
    };
    picture("stretch", 0, 0, ui::ScaleMode::StretchToFill);
    picture("crop", 500, 0, ui::ScaleMode::ScaleAndCrop);
    picture("fit", 0, 500, ui::ScaleMode::ScaleToFit);
    picture("tinted", 500, 500, ui::ScaleMode::StretchToFill)
        ->style()
        .SetBackgroundImageTint(ui::Color{0, 1, 1, 1});  // takes the red out
    picture("missing", 0, 1000, ui::ScaleMode::StretchToFill)
        ->style()
        .SetBackgroundImage(ui::Picture("none"));
    engine::CaptureLog log;
    Draw();
    Draw();
    EXPECT_EQ(At(20, 200), kRed);
    EXPECT_EQ(At(380, 200), kBlue);
    EXPECT_EQ(At(520, 200), kRed);  // the crop shows the middle: still red at the left edge
    EXPECT_EQ(At(880, 200), kBlue);
    EXPECT_EQ(At(200, 520), kWhite);  // fit: a 400 x 200 picture, centred, white above and below
    EXPECT_EQ(At(20, 700), kRed);
    EXPECT_EQ(At(200, 880), kWhite);
    EXPECT_EQ(At(520, 700), (Rgb{0, 0, 0}));  // red tinted by cyan is black
    EXPECT_EQ(At(880, 700), kBlue);
    EXPECT_EQ(At(200, 1200), kWhite);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Missing picture \"none\""), 1) << log.Dump();
}

TEST_F(UiRendererTest, TextIsDrawnInItsBoxWithItsColourAndAlignment)
{
    auto label = std::make_unique<ui::Label>("Rose Garden");
    label->style().SetPosition(ui::Position::Absolute);
    label->style().SetLeft(ui::Length::Px(100));
    label->style().SetTop(ui::Length::Px(100));
    label->style().SetWidth(ui::Length::Px(800));
    label->style().SetFontSize(60);
    label->style().SetColor(kRedColor);
    label->style().SetTextAlign(ui::TextAlign::Right);
    panel.visualTree().Add(std::move(label));
    Draw();
    EXPECT_GT(Count(500, 100, 900, 180, kRed), 200);  // right-aligned: at the right end of the box
    EXPECT_EQ(Count(100, 100, 450, 180, kRed), 0);
    EXPECT_EQ(Count(0, 200, 1080, 1920, kRed), 0);
}

TEST_F(UiRendererTest, FocusedTextFieldShowsItsCaretAfterTheText)
{
    auto* field = panel.visualTree().Add(std::make_unique<ui::TextField>());
    field->SetValueWithoutNotify("Rose");
    field->style().SetWidth(ui::Length::Px(600));
    field->style().SetFontSize(60);
    field->style().SetColor(kRedColor);
    auto pixels = [&] {
        std::vector<Rgb> all;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 540; ++x) {
                SDL_Color c = screen->PixelAt(x, y);
                all.push_back({c.r, c.g, c.b});
            }
        }
        return all;
    };
    Draw();
    auto plain = pixels();
    field->Focus();
    Draw();
    auto focused = pixels();
    int textRight = -1;
    int left = 540, right = -1, top = 100, bottom = -1;
    for (int i = 0; i < int(plain.size()); ++i) {
        int x = i % 540, y = i / 540;
        if (plain[size_t(i)] != kWhite) {
            textRight = std::max(textRight, x);
        }
        if (plain[size_t(i)] != focused[size_t(i)]) {
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GE(right, 0) << "no caret";
    EXPECT_LE(right - left, 3);      // a thin bar
    EXPECT_GE(bottom - top, 20);     // a line high
    EXPECT_GE(left, textRight - 2);  // after the text
    EXPECT_LE(left, textRight + 6);
}

// A focused field without text still shows its caret, at its start; a read-only one none.
TEST_F(UiRendererTest, EmptyFocusedFieldShowsItsCaretUnlessReadOnly)
{
    auto* field = panel.visualTree().Add(std::make_unique<ui::TextField>());
    field->style().SetWidth(ui::Length::Px(600));
    field->style().SetFontSize(60);
    field->style().SetColor(kRedColor);
    field->Focus();
    Draw();
    EXPECT_GT(Count(0, 0, 100, 200, kRed), 10);
    EXPECT_EQ(Count(100, 0, 1080, 1920, kRed), 0);
    field->SetReadOnly(true);
    Draw();
    EXPECT_EQ(Count(0, 0, 1080, 1920, kRed), 0);
}

TEST_F(UiRendererTest, ImageShowsItsPicture)
{
    SurfacePtr image(SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ABGR8888));
    SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(image.get(), (folder / "pin.png").c_str()), 0);
    auto picture = std::make_unique<ui::Image>();
    picture->SetPicture(ui::Picture("pin"));
    picture->style().SetPosition(ui::Position::Absolute);
    picture->style().SetLeft(ui::Length::Px(300));
    picture->style().SetTop(ui::Length::Px(300));
    picture->style().SetWidth(ui::Length::Px(200));
    picture->style().SetHeight(ui::Length::Px(100));
    panel.visualTree().Add(std::move(picture));
    Draw();
    EXPECT_EQ(At(400, 350), kBlue);
    EXPECT_EQ(At(320, 350), kWhite);  // fitted: a 100 x 100 square in the middle
}

// The cache's pictures under each other's handles: the path "red" with the handle of "blue".
class CrossedPictureSource : public ui::PictureSource
{
public:
    explicit CrossedPictureSource(PictureCache& pictures) : _pictures(pictures) {}
    ui::Picture Find(const std::string& path) override
    {
        const std::string other = path == "red" ? "blue" : path == "blue" ? "red" : path;
        const Picture* picture = _pictures.Get(other);
        return picture ? ui::Picture(path, picture->width, picture->height, picture->handle) : ui::Picture();
    }

private:
    PictureCache& _pictures;
};

// Pictures the panel resolved through the renderer's own cache carry its handle and draw by it:
// a background and an image, each with the right picture, and a missing one with none. A handle
// that names another picture than its path draws the picture of its handle: the renderer does not
// look the path up again.
TEST_F(UiRendererTest, PicturesResolvedThroughTheCacheDrawByTheirHandle)
{
    SavePicture("red.png", 255, 0, 0);
    SavePicture("blue.png", 0, 0, 255);
    SdlPictureSource own(*pictures);
    CrossedPictureSource crossed(*pictures);
    struct SourceCase
    {
        const char* what;
        ui::PictureSource* source;
        Rgb background;  // of the path "red"
        Rgb image;       // of the path "blue"
    };
    const SourceCase cases[] = {{"the cache's handles", &own, kRed, kBlue},
                                {"each other's handles", &crossed, kBlue, kRed}};
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        panel.visualTree().Clear();
        panel.SetPictureSource(c.source);
        Box("background", 0, 0, 400, 400, ui::Color::Transparent())
            ->style()
            .SetBackgroundImage(ui::Picture("red"));
        Box("missing", 0, 500, 400, 400, ui::Color::Transparent())
            ->style()
            .SetBackgroundImage(ui::Picture("none"));
        auto image = std::make_unique<ui::Image>();
        image->SetPicture(ui::Picture("blue"));
        image->SetScaleMode(ui::ScaleMode::StretchToFill);
        auto* shown = Box("frame", 500, 0, 400, 400, ui::Color::Transparent());
        shown->Add(std::move(image))->style().SetFlexGrow(1);
        engine::CaptureLog log;
        Draw();
        EXPECT_NE(panel.visualTree().Q("background")->computedStyle().backgroundImage.handle, 0u);
        EXPECT_NE(shown->Q<ui::Image>()->picture().handle, 0u);
        EXPECT_EQ(At(200, 200), c.background);
        EXPECT_EQ(At(700, 200), c.image);
        EXPECT_EQ(At(200, 700), kWhite);
    }
    panel.SetPictureSource(nullptr);
}

// A camera's picture: the top half red and the bottom half blue, then all green.
TEST_F(UiRendererTest, ImageShowsALivePictureWithItsNewPixelsEachFrameAndUpsideDownWhenFlipped)
{
    auto live = std::make_shared<ui::LivePicture>();
    auto fill = [&](std::uint32_t top, std::uint32_t bottom) {
        auto pixels = live->Replace(20, 20);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = i < pixels.size() / 2 ? top : bottom;
        }
    };
    constexpr std::uint32_t red = 0xff0000ffu;  // bytes R, G, B, A
    constexpr std::uint32_t blue = 0xffff0000u;
    constexpr std::uint32_t green = 0xff008000u;
    fill(red, blue);
    auto image = std::make_unique<ui::Image>();
    image->SetLivePicture(live);
    image->SetScaleMode(ui::ScaleMode::StretchToFill);
    image->style().SetPosition(ui::Position::Absolute);
    image->style().SetLeft(ui::Length::Px(200));
    image->style().SetTop(ui::Length::Px(200));
    image->style().SetWidth(ui::Length::Px(400));
    image->style().SetHeight(ui::Length::Px(400));
    auto* shown = panel.visualTree().Add(std::move(image));
    Draw();
    EXPECT_EQ(At(400, 250), kRed);
    EXPECT_EQ(At(400, 550), kBlue);

    shown->SetFlippedVertically(true);
    Draw();
    EXPECT_EQ(At(400, 250), kBlue);
    EXPECT_EQ(At(400, 550), kRed);

    fill(green, green);
    renderer->EndFrame();
    Draw();
    EXPECT_EQ(At(400, 250), kGreen) << "the new frame is uploaded";

    panel.visualTree().Clear();
    renderer->EndFrame();
    Draw();
    renderer->EndFrame();
    EXPECT_EQ(At(400, 250), kWhite);
}

TEST_F(UiRendererTest, WideScreenIsFilledByAWidePanel)
{
    auto wide = HeadlessScreen::Create(400, 200);
    ASSERT_TRUE(wide.ok());
    TextTextures wideTextures(wide.value()->renderer(), *fonts);
    PictureCache widePictures(wide.value()->renderer(), {folder.string()});
    UiRenderer wideRenderer(wide.value()->renderer(), *layout, wideTextures, widePictures);
    panel.SetScreenSize(400, 200);  // a 2160 x 1080 panel at 200 / 1080
    Box("left half", 0, 0, 1080, 1080, kBlueColor);
    panel.UpdateLayout();
    wideRenderer.Draw(panel);
    auto at = [&](int x, int y) {
        SDL_Color c = wide.value()->PixelAt(x, y);
        return Rgb{c.r, c.g, c.b};
    };
    EXPECT_EQ(at(2, 100), kBlue);
    EXPECT_EQ(at(195, 198), kBlue);
    EXPECT_EQ(at(205, 100), kWhite);  // the panel, not a bar, up to the screen's edge
    EXPECT_EQ(at(398, 2), kWhite);
}

// Whatever the screen held before, a frame is what it would be on a screen cleared first: where
// the panel covers the screen (at any size, and at fractions of a pixel) and where it leaves a
// letterbox, even of one row or column.
TEST_F(UiRendererTest, AFrameIsAsIfTheScreenWasClearedFirst)
{
    struct SizeCase
    {
        const char* what;
        int width, height;            // of the screen
        int panelWidth, panelHeight;  // of the screen the panel is laid out for
    };
    const SizeCase cases[] = {
        {"covered", 540, 960, 540, 960},       {"covered at an odd size", 333, 777, 333, 777},
        {"covered, wide", 401, 203, 401, 203}, {"a column left", 541, 960, 540, 960},
        {"a row left", 540, 961, 540, 960},    {"a letterbox", 600, 600, 540, 960},
    };
    auto* band = Box("band", 0, 0, 1080, 101.5f, ui::Color{0, 0, 0, 0.5f});
    band->style().SetBorderBottomRightRadius(40);
    Box("side", 1000.25f, 300, 80, 600, kBlueColor);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto shown = HeadlessScreen::Create(c.width, c.height);
        ASSERT_TRUE(shown.ok());
        SDL_Renderer* sdl = shown.value()->renderer();
        TextTextures caseTextures(sdl, *fonts);
        PictureCache casePictures(sdl, {folder.string()});
        UiRenderer caseRenderer(sdl, *layout, caseTextures, casePictures);
        panel.SetScreenSize(c.panelWidth, c.panelHeight);
        panel.UpdateLayout();
        auto frame = [&](SDL_Color before) {
            SDL_SetRenderDrawColor(sdl, before.r, before.g, before.b, 255);
            SDL_RenderClear(sdl);
            caseRenderer.Draw(panel);
            std::vector<Uint32> pixels(size_t(c.width * c.height));
            EXPECT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), c.width * 4),
                      0);
            return pixels;
        };
        const std::vector<Uint32> cleared = frame(UiRenderer::kLetterbox);
        EXPECT_TRUE(frame({255, 0, 255, 255}) == cleared) << "the old frame shows through";
    }
}

// A plan of 332 pins in a clipping viewport, 32 of them reaching just into it at its edges, each pin placed,
// sized, coloured and styled from its index: some rotated, rounded, translucent, hidden (with a shown flag),
// not displayed, transparent, clipping a flag, or with a flag standing out of their box. With `groupSize`,
// the pins sit in groups of that many, each a box over the whole plan that draws nothing, so that no element
// has children enough for an index and every pin is walked.
struct PinPlan
{
    static constexpr int kPins = 332;
    static constexpr int kEdgePins = 32;
    ui::Element* plan = nullptr;
    std::vector<ui::Element*> pins;
    std::vector<ui::Element*> flags;

    PinPlan(ui::Element& root, int groupSize)
    {
        auto box = [](ui::Element& parent, float left, float top, float width, float height) {
            auto* e = parent.Add(std::make_unique<ui::Element>());
            auto& s = e->style();
            s.SetPosition(ui::Position::Absolute);
            s.SetLeft(ui::Length::Px(left));
            s.SetTop(ui::Length::Px(top));
            s.SetWidth(ui::Length::Px(width));
            s.SetHeight(ui::Length::Px(height));
            return e;
        };
        ui::Element* viewport = box(root, 20, 60, 1040, 1800);
        viewport->style().SetOverflow(ui::Overflow::Hidden);
        plan = box(*viewport, 0, 0, 2000, 1600);
        plan->style().SetTransformOrigin({ui::Length::Px(0), ui::Length::Px(0), 0});
        ui::Element* group = plan;
        std::uint32_t random = 12345;
        auto next = [&](int range) {
            random = random * 1103515245u + 12345u;
            return float((random >> 8) % std::uint32_t(range));
        };
        for (int i = 0; i < kPins; ++i) {
            if (groupSize > 0 && i % groupSize == 0) {
                group = box(*plan, 0, 0, 2000, 1600);
            }
            float left = next(2300) - 150;
            float top = next(1900) - 150;
            const float width = 30 + float(i % 5) * 10;
            if (i >= kPins - kEdgePins) {
                // Into the viewport by a fraction of a pixel or a few, at each of its edges, as laid
                // out (the plan at -400, -100).
                const int k = i - (kPins - kEdgePins);
                const float overlap = 0.5f * float(k / 4 + 1);
                const float side[4][2] = {{400 - width + overlap, 500},
                                          {1440 - overlap, 700},
                                          {600, 40 + overlap},
                                          {800, 1900 - overlap}};
                left = side[k % 4][0] + float(k % 4 >= 2) * 45 * float(k / 4);
                top = side[k % 4][1] + float(k % 4 < 2) * 65 * float(k / 4);
            }
            ui::Element* pin = box(*group, left, top, width, 60);
            auto& s = pin->style();
            s.SetTransformOrigin({ui::Length::Percent(50), ui::Length::Percent(100), 0});
            s.SetBackgroundColor(ui::Color::Rgba8(i * 37 % 256, i * 91 % 256, i * 53 % 256, 128 + i % 128));
            if (i % 7 == 0) {
                s.SetRotate(float(i * 13 % 90));
            }
            if (i % 5 == 0) {
                s.SetBorderTopLeftRadius(12);
                s.SetBorderBottomRightRadius(8);
            }
            if (i % 11 == 0 || i % 29 == 0) {
                // A flag above and beside the pin's box; cut away where the pin clips.
                ui::Element* flag = box(*pin, 35, -70, 20, 20);
                flag->style().SetBackgroundColor(ui::Color::Rgba8(0, 0, 255));
                flag->style().SetVisibility(ui::Visibility::Visible);
                flags.push_back(flag);
                if (i % 29 == 0) {
                    s.SetOverflow(ui::Overflow::Hidden);
                }
            }
            if (i % 17 == 0) {
                s.SetVisibility(ui::Visibility::Hidden);
            }
            if (i % 19 == 0) {
                s.SetDisplay(ui::Display::None);
            }
            if (i % 23 == 0) {
                s.SetOpacity(0);
            }
            pins.push_back(pin);
        }
    }

    // The plan moved and scaled as the map does, each pin counter-scaled to keep its size.
    void View(float x, float y, float scale, float degrees)
    {
        plan->style().SetTranslate({x, y, 0});
        plan->style().SetScale(scale);
        plan->style().SetRotate(degrees);
        for (ui::Element* pin : pins) {
            pin->SetScale(1 / scale);
        }
    }
};

// The children that an index leaves unvisited draw nothing: frames of a plan with many pins are
// those of the same pins walked one by one, seen from afar, near, at each edge and turned, and
// after the pins change in every way that moves them.
TEST_F(UiRendererTest, ManyChildrenOffTheClipAreLeftOutAsIfEveryOneWasWalked)
{
    ui::Panel walked;
    walked.SetScreenSize(540, 960);
    PinPlan indexed(panel.visualTree(), 0);
    PinPlan grouped(walked.visualTree(), 32);
    auto sheet = ui::StyleSheet::Parse(
        "pins.uss", ".big { translate: 300px -200px; } .shifted .big { translate: -300px 250px; }");
    ASSERT_TRUE(sheet.ok()) << sheet.error().ToString();
    panel.visualTree().AddStyleSheet(std::make_shared<const ui::StyleSheet>(std::move(sheet).value()));
    walked.visualTree().AddStyleSheet(panel.visualTree().styleSheets()[0]);
    auto frame = [&](ui::Panel& drawn) {
        drawn.UpdateLayout();
        renderer->Draw(drawn);
        std::vector<Uint32> pixels(540 * 960);
        EXPECT_EQ(
            SDL_RenderReadPixels(screen->renderer(), nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), 540 * 4),
            0);
        return pixels;
    };
    struct View
    {
        const char* what;
        float x, y, scale, degrees;
    };
    // Near first, so that pins grow from one view to the next.
    const View views[] = {
        {"zoomed in", -3500, -2600, 3, 0},
        {"as laid out", -400, -100, 1, 0},
        {"the whole plan", 0, 0, 0.5f, 0},
        {"pins at the left edge", 980, 0, 1, 0},
        {"at the right edge", -1930, 200, 1, 0},
        {"at the top edge", -300, 1760, 1, 0},
        {"at the bottom edge", 0, -1570, 1, 0},
        {"turned", 300, -200, 0.8f, 25},
        {"zoomed out over the edge", -500, 200, 0.4f, 0},
        {"zoomed far out", 400, 600, 0.1f, 0},
        {"far off", 5000, 5000, 1, 0},
    };
    // Changes after the pins were drawn, each seen from every view.
    using Change = std::function<void(PinPlan&)>;
    const std::pair<const char*, Change> changes[] = {
        {"none", [](PinPlan&) {}},
        {"pins moved by a layout",
         [](PinPlan& p) {
             for (size_t i = 0; i < p.pins.size(); i += 9) {
                 p.pins[i]->style().SetLeft(ui::Length::Px(float(i * 7 % 2000)));
             }
         }},
        {"pins hidden and shown",
         [](PinPlan& p) {
             for (size_t i = 0; i < p.pins.size(); i += 4) {
                 const bool gone = p.pins[i]->style().display() == ui::Display::None;
                 p.pins[i]->style().SetDisplay(gone ? ui::Display::Flex : ui::Display::None);
             }
         }},
        {"flags moved inside their pins",
         [](PinPlan& p) {
             for (ui::Element* flag : p.flags) {
                 flag->style().SetTranslate({-400, 300, 0});
             }
         }},
        {"pins grown by a class",
         [](PinPlan& p) {
             for (size_t i = 3; i < p.pins.size(); i += 10) {
                 p.pins[i]->AddClass("big");
             }
         }},
        {"pins moved by a class of the viewport", [](PinPlan& p) { p.plan->parent()->AddClass("shifted"); }},
        {"pins taken out, one put back last",
         [](PinPlan& p) {
             ui::Element* last = p.pins.back()->parent();
             p.pins[60]->RemoveFromParent();
             std::unique_ptr<ui::Element> taken = p.pins[40]->RemoveFromParent();
             p.pins[40] = last->Add(std::move(taken));
             p.pins.erase(p.pins.begin() + 60);
         }},
    };
    auto compare = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<Uint32> fast = frame(panel);
        ASSERT_NE(indexed.plan->childBounds(), nullptr);
        EXPECT_TRUE(fast == frame(walked)) << "an index left out or added something";
    };
    // Each change is seen first from where the plan was, then from every view.
    indexed.View(-400, -100, 1, 0);
    grouped.View(-400, -100, 1, 0);
    for (const auto& [what, change] : changes) {
        change(indexed);
        change(grouped);
        compare(what);
        for (const View& v : views) {
            indexed.View(v.x, v.y, v.scale, v.degrees);
            grouped.View(v.x, v.y, v.scale, v.degrees);
            compare(std::string(what) + ", " + v.what);
        }
        indexed.View(-400, -100, 1, 0);
        grouped.View(-400, -100, 1, 0);
    }
    EXPECT_EQ(grouped.plan->childBounds(), nullptr);
}

// Idle frames are not drawn: only a change of the panel or new pixels of a live picture that was
// drawn ask for a frame.
TEST_F(UiRendererTest, NeedsDrawingOnlyAfterAChangeThatShows)
{
    EXPECT_TRUE(renderer->NeedsDrawing(panel)) << "nothing drawn yet";
    ui::Element* box = Box("box", 0, 0, 100, 100, kRedColor);
    auto live = std::make_shared<ui::LivePicture>();
    live->Replace(4, 4);
    auto camera = std::make_unique<ui::Image>();
    camera->SetLivePicture(live);
    panel.visualTree().Add(std::move(camera));
    auto hiddenLive = std::make_shared<ui::LivePicture>();
    hiddenLive->Replace(4, 4);
    ui::Element* hidden = Box("hidden", 0, 0, 100, 100, kRedColor);
    hidden->style().SetDisplay(ui::Display::None);
    auto hiddenCamera = std::make_unique<ui::Image>();
    hiddenCamera->SetLivePicture(hiddenLive);
    hidden->Add(std::move(hiddenCamera));
    Draw();
    EXPECT_FALSE(renderer->NeedsDrawing(panel));
    panel.UpdateLayout();
    EXPECT_FALSE(renderer->NeedsDrawing(panel)) << "a layout pass with nothing to do";

    box->style().SetBackgroundColor(kBlueColor);
    EXPECT_TRUE(renderer->NeedsDrawing(panel));
    Draw();
    EXPECT_FALSE(renderer->NeedsDrawing(panel));

    live->Replace(4, 4);
    EXPECT_TRUE(renderer->NeedsDrawing(panel)) << "the camera's new frame";
    Draw();
    renderer->EndFrame();
    EXPECT_FALSE(renderer->NeedsDrawing(panel));
    hiddenLive->Replace(4, 4);
    EXPECT_FALSE(renderer->NeedsDrawing(panel)) << "a camera that is not shown";

    ui::Panel other;
    EXPECT_TRUE(renderer->NeedsDrawing(other));
}

}  // namespace
