// The base of every screen view: a full-screen layer.
#pragma once

#include <memory>

#include "eng/Node.h"

namespace rarov {

class IView : public eng::Layer {
public:
    static constexpr const char* TAG = "IView";
    static std::shared_ptr<IView> create() { return std::shared_ptr<IView>(new IView()); }

protected:
    IView() = default;
};

}  // namespace rarov
