/*
 * Checks rotation maths and the transform hierarchy. Values are set through local or world setters
 * on objects that Make creates and read back through the other side, which shows that the parents'
 * position, rotation and scale are applied on reading and undone by the world setters. Vectors are
 * compared per axis with a tolerance; the axes are left-handed, with forward on +z and up on +y.
 */
#include "EngineFixture.h"

namespace EngineTesting {
namespace {

using eng::Quaternion;
using eng::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class Transforms : public EngineTest {
protected:
    void SetUp() override { BootWith(nullptr); }
    eng::Transform& Make(const char* name, eng::Transform* parent = nullptr) {
        return engine.CreateGameObject(name, parent).GetTransform();
    }
};

TEST_F(Transforms, EulerAnglesTurnTheAxesAndReadBack) {
    struct Case {
        Vector3 euler;
        Vector3 forward;
        Vector3 up;
    };
    // The last row spells out the order: roll about z first, then pitch about x, then yaw about y.
    // Its forward leaves the roll out, since turning about z does not move the z axis.
    const std::vector<Case> cases{
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // yaw right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // pitch down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // roll left
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
        {{30, 45, 10},
         Quaternion::Euler(0, 45, 0) * (Quaternion::Euler(30, 0, 0) * Vector3{0, 0, 1}),
         Quaternion::Euler(0, 45, 0) *
             (Quaternion::Euler(30, 0, 0) * (Quaternion::Euler(0, 0, 10) * Vector3{0, 1, 0}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        auto& t = Make("T");
        t.SetEulerAngles(c.euler);
        ExpectNear(t.Forward(), c.forward);
        ExpectNear(t.Up(), c.up);
        // Compares a turned vector instead of the angles, since different angle triples can
        // describe the same rotation, above all at a pitch of 90.
        ExpectNear(Quaternion::Euler(t.EulerAngles()) * Vector3{0.3f, 0.5f, 0.7f},
                   Quaternion::Euler(c.euler) * Vector3{0.3f, 0.5f, 0.7f});
    }
    EXPECT_NEAR(Quaternion::Euler(10, 20, 30).EulerAngles().y, 20, 1e-3);
    // Angles read back in the range from 0 to 360, so -10 comes out as 350.
    EXPECT_NEAR(Quaternion::Euler(-10, 0, 0).EulerAngles().x, 350, 1e-3);
}

TEST_F(Transforms, LookAndFromToRotations) {
    Quaternion look = Quaternion::LookRotation({1, 0, 1});
    ExpectNear(look * Vector3::Forward(), Vector3{1, 0, 1}.Normalized());
    ExpectNear(look * Vector3::Up(), {0, 1, 0});
    // An up along the forward direction still gives a valid rotation.
    ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::Forward(), {0, 1, 0});
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::Identity());

    struct Case {
        Vector3 from, to;
    };
    // Opposite vectors have no single turning axis and equal ones need no turn; both must still
    // give a usable rotation. Lengths do not matter, as the third pair shows.
    for (const Case& c : {Case{{0, 1, 0}, {1, 0, 0}}, Case{{1, 0, 0}, {-1, 0, 0}}, Case{{0, 0, 2}, {0, 3, 3}},
                          Case{{1, 1, 1}, {1, 1, 1}}}) {
        ExpectNear(Quaternion::FromToRotation(c.from, c.to) * c.from.Normalized(), c.to.Normalized());
    }
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3);
}

TEST_F(Transforms, WorldValuesComposeThroughTheParents) {
    auto& parent = Make("Parent");
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    auto& child = Make("Child", &parent);
    child.SetLocalPosition({0, 0, 1});
    child.SetLocalScale({1, 3, 1});
    // Scale, then rotate, then move: (0, 0, 1) * 2 = (0, 0, 2), turned by 90 about y to (2, 0, 0),
    // plus (10, 0, 0) gives 12 on x.
    ExpectNear(child.Position(), {12, 0, 0});
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.LossyScale(), {2, 6, 2});
    child.SetPosition({10, 4, 0});
    ExpectNear(child.LocalPosition(), {0, 2, 0});
    ExpectNear(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), {1, 2, 3});
    child.SetRotation(Quaternion::Identity());
    ExpectNear(child.Forward(), {0, 0, 1});
    ExpectNear(child.LocalEulerAngles(), {0, 270, 0}, 1e-3f);
    child.LookAt({12, 0, 5});
    ExpectNear(child.Forward(), Vector3{2, -4, 5}.Normalized());
}

TEST_F(Transforms, SetParentKeepsWorldValuesOrLocalOnes) {
    auto& parent = Make("Parent");
    parent.SetLocalPosition({5, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    auto& a = Make("A");
    a.SetLocalPosition({7, 0, 0});
    a.SetParent(&parent);
    ExpectNear(a.Position(), {7, 0, 0});
    // Keeping the world place solves 5 + 2 * x = 7, so x = 1; the local scale must halve to keep a
    // world scale of 1.
    ExpectNear(a.LocalPosition(), {1, 0, 0});
    ExpectNear(a.LossyScale(), {1, 1, 1});
    auto& b = Make("B");
    b.SetLocalPosition({7, 0, 0});
    b.SetParent(&parent, false);
    // With false the local 7 stays as it is and the parent acts on it: 5 + 2 * 7 = 19.
    ExpectNear(b.Position(), {19, 0, 0});
    a.SetParent(nullptr);
    ExpectNear(a.Position(), {7, 0, 0});
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(&a.Root(), &a);
    EXPECT_EQ(&b.Root(), &parent);
    EXPECT_TRUE(b.IsChildOf(parent));
}

TEST_F(Transforms, SiblingIndicesOrderChildrenAndRoots) {
    auto& parent = Make("Parent");
    auto& x = Make("X", &parent);
    auto& y = Make("Y", &parent);
    auto& z = Make("Z", &parent);
    EXPECT_EQ(z.GetSiblingIndex(), 2);
    z.SetAsFirstSibling();
    x.SetAsLastSibling();
    std::vector<std::string> names;
    for (auto* c : parent.Children()) {
        names.push_back(c->GetGameObject().Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Z", "Y", "X"}));
    // An index past the end is clamped to the last place, which is 2 for three children.
    y.SetSiblingIndex(99);
    EXPECT_EQ(y.GetSiblingIndex(), 2);
    auto& second = Make("SecondRoot");
    EXPECT_EQ(second.GetSiblingIndex(), 1);
    second.SetSiblingIndex(0);
    EXPECT_EQ(engine.ActiveScene()->GetRootGameObjects().front(), &second.GetGameObject());
}

}  // namespace
}  // namespace EngineTesting
