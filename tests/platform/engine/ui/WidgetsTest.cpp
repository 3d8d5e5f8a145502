/*
 * Drives buttons, toggles, sliders and scroll views with a scripted pointer or direct calls, and
 * checks the values and events that come out. Listeners append to local lists, so comparing a
 * whole list proves the order of events and that there were no extra ones. Positions are pixels on
 * the 200 x 100 overlay canvas, where a widget without an offset is centred at (100, 50).
 */
#include "UiFixture.h"

namespace EngineTesting {
namespace {

class WidgetsTest : public UiTest {};

TEST_F(WidgetsTest, ClickRunsTheListenersInOrder) {
    auto& button = MakeImage("B", *canvas, {40, 40}).AddComponent<eng::Button>();
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        connections.push_back(button.OnClick().Connect([&order, i] { order.push_back(i); }));
    }
    button.Click();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(WidgetsTest, ANonInteractableButtonIgnoresTaps) {
    int clicks = 0;
    eng::GameObject& b = MakeButton("B", *canvas, {40, 40}, {0, 0}, &clicks);
    struct Case {
        bool interactable, groupInteractable;
        int clicks;
    };
    auto& group = b.AddComponent<eng::CanvasGroup>();
    // The button's own flag and that of its group must both be on for a tap to count. Resetting
    // the counter keeps the rows independent.
    for (Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        clicks = 0;
        b.GetComponent<eng::Button>()->SetInteractable(c.interactable);
        group.SetInteractable(c.groupInteractable);
        pointer.TapObject(b);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(WidgetsTest, ATapFlipsAToggleAndReportsTheValue) {
    auto& toggle = MakeImage("T", *canvas, {40, 40}).AddComponent<eng::Toggle>();
    std::vector<bool> values;
    connections.push_back(toggle.OnValueChanged().Connect([&](bool on) { values.push_back(on); }));
    // The toggle starts out on, so the first tap reports false and the second true.
    pointer.TapAt({100, 50});
    pointer.TapAt({100, 50});
    toggle.SetIsOn(true);  // unchanged: no event
    // The second argument turns the event off: the value changes, but the list below stays at two
    // entries.
    toggle.SetIsOn(false, false);
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle.IsOn());
}

TEST_F(WidgetsTest, ASliderFollowsThePointerAcrossItsRectangle) {
    auto& slider = MakeImage("S", *canvas, {100, 20}).AddComponent<eng::Slider>();
    slider.SetRange(0, 10);
    std::vector<float> values;
    connections.push_back(slider.OnValueChanged().Connect([&](float v) { values.push_back(v); }));
    // The slider covers x from 50 to 150, so 75 is a quarter of the way, or 2.5 of 10, and 170 is
    // held at 10. The press itself already sets a value, which makes three reports for three
    // points.
    pointer.DragAlong({{75, 50}, {100, 50}, {170, 50}});  // quarter, half, past the end
    EXPECT_EQ(values, (std::vector<float>{2.5f, 5, 10}));
    slider.SetWholeNumbers(true);
    // 0.34 of 10 is 3.4, which whole numbers round to 3, so the normalised value reads back as 0.3
    // and not as 0.34.
    slider.SetNormalizedValue(0.34f);
    EXPECT_FLOAT_EQ(slider.Value(), 3);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.3f);
}

TEST_F(WidgetsTest, AScrollViewReportsItsNormalisedPosition) {
    // A 100 x 60 view over a 100 x 260 list whose top starts at the view's top.
    eng::GameObject& view = MakeImage("View", *canvas, {100, 60});
    auto& scroll = view.AddComponent<eng::ScrollRect>();
    eng::GameObject& content = MakeRect("Content", view, {100, 260});
    auto& contentRect = *content.GetComponent<eng::RectTransform>();
    // Anchor and pivot are both at the top centre, so the anchored y is the distance the list has
    // been scrolled up from its top.
    contentRect.SetAnchors({0.5f, 1}, {0.5f, 1});
    contentRect.SetPivot({0.5f, 1});
    scroll.SetContent(&contentRect);
    scroll.SetHorizontal(false);
    std::vector<float> reported;
    connections.push_back(scroll.OnValueChanged().Connect([&](eng::Vector2 p) { reported.push_back(p.y); }));

    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0);  // the content fits across
    scroll.SetVerticalNormalizedPosition(0);
    // Position 0 is the bottom: the list has moved up by all that doesn't fit, 260 - 60 = 200.
    EXPECT_EQ(contentRect.AnchoredPosition(), (eng::Vector2{0, 200}));
    scroll.SetVerticalNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.5f);

    // The drag counts from where it began (past the threshold, at y 30): 30 px down of a 200 px
    // range shows more of the top; a long drag stops at the top edge.
    pointer.DragAlong({{100, 50}, {100, 30}, {100, 0}});
    // From 0.5 the list stands at y 100. Dragging 30 px down leaves 70, and 1 - 70 / 200 = 0.65.
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.65f, 1e-5f);
    // 155 px of travel after the start at y 55, but only 70 px are left to the top, so the list
    // stops there.
    pointer.DragAlong({{100, 75}, {100, 55}, {100, -100}});
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 1);
    // Two positions set from code and one report from each drag. The move that only passes the
    // threshold reports nothing.
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_FLOAT_EQ(reported[0], 0);
    EXPECT_FLOAT_EQ(reported.back(), 1);
}

TEST_F(WidgetsTest, ACopiedScrollViewScrollsItsOwnContent) {
    eng::GameObject& view = MakeImage("View", *canvas, {100, 60});
    auto& scroll = view.AddComponent<eng::ScrollRect>();
    eng::GameObject& content = MakeRect("Content", view, {100, 260});
    scroll.SetContent(content.GetComponent<eng::RectTransform>());
    eng::GameObject& copy = engine.Instantiate(view, &canvas->GetTransform());
    auto& copied = *copy.GetComponent<eng::ScrollRect>();
    // The copy's reference must point at the copied child. If it still pointed at the original's
    // content, scrolling the copy would move the original.
    ASSERT_NE(copied.Content(), scroll.Content());
    EXPECT_EQ(&copied.Content()->GetGameObject().GetTransform(), &copy.GetTransform().GetChild(0));
    copied.SetVerticalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(copied.VerticalNormalizedPosition(), 1);
    // The original was never scrolled. Its content is centred in the view, with 100 px over at
    // both ends, which is 0.5.
    EXPECT_FLOAT_EQ(scroll.VerticalNormalizedPosition(), 0.5f);
}

TEST_F(WidgetsTest, TextRawImageAndFillKeepTheirValues) {
    eng::GameObject& o = MakeRect("Label", *canvas, {10, 10});
    auto& text = o.AddComponent<eng::Text>();
    text.SetText("Ready");
    eng::GameObject& g = MakeRect("Gauge", *canvas, {10, 10});
    auto& image = g.AddComponent<eng::Image>();
    image.SetType(eng::ImageType::Filled);
    // Fill amounts are held between 0 and 1: -1 becomes 0 and 2 becomes 1.
    const std::pair<float, float> fills[] = {{0.25f, 0.25f}, {-1, 0}, {2, 1}};
    for (auto [in, out] : fills) {
        image.SetFillAmount(in);
        EXPECT_FLOAT_EQ(image.FillAmount(), out);
    }
    auto& raw = MakeRect("Raw", *canvas, {10, 10}).AddComponent<eng::RawImage>();
    raw.SetTexture(std::make_shared<eng::Texture2D>(2, 2));
    EXPECT_EQ(raw.Texture()->Width(), 2);
    std::vector<eng::Graphic*> drawn;
    canvas->GetComponent<eng::Canvas>()->CollectGraphics(drawn);
    // Graphics come in sibling order, which here is the order of creation.
    EXPECT_EQ(drawn, (std::vector<eng::Graphic*>{&text, &image, &raw}));
    // Moving the gauge to the end of its siblings must move its image to the end of the list, with
    // the other two keeping their order.
    g.GetTransform().SetAsLastSibling();
    // Emptied so that entries from the first call can't mix with those of the second.
    drawn.clear();
    canvas->GetComponent<eng::Canvas>()->CollectGraphics(drawn);
    EXPECT_EQ(drawn, (std::vector<eng::Graphic*>{&text, &raw, &image}));
    EXPECT_EQ(text.GetText(), "Ready");
}

}  // namespace
}  // namespace EngineTesting
