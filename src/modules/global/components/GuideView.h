// The new-player guide: a dark full-screen layer with three pictures shown one at a time. It
// takes every touch; each touch that ends moves to the next picture, and the last one closes it.
#pragma once

#include <array>
#include <memory>

#include "eng/Node.h"

namespace rarov {

class GuideView : public eng::LayerColor {
public:
    static constexpr const char* TAG = "GuideView";
    static constexpr int TOTAL_STEP = 3;

    static std::shared_ptr<GuideView> create();

    // Shows the first picture.
    void start();
    // The step shown: 1 to TOTAL_STEP, 0 before start().
    int getStep() const { return _step; }
    // The picture of step 1 to TOTAL_STEP; null when its file is missing.
    eng::Node* getPicture(int step) const;

protected:
    GuideView() = default;

private:
    void init();
    void nextStep();

    int _step = 0;
    std::array<std::shared_ptr<eng::Node>, TOTAL_STEP> _pictures;
};

}  // namespace rarov
