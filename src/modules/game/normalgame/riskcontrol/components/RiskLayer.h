// What every insurance layer is to its host: a layer opened and closed by name with the record
// that opened it, and the hooks the host calls on every open layer (each countdown value, the
// countdown's end, a relayed selection, a refused proposal). The base hooks do nothing, so a layer
// fills only those it has. `RiskLayerHost` is what a layer may ask of its host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <string_view>

#include "common/EventArgs.h"
#include "common/TableEventArgs.h"
#include "eng/ErrorOr.h"
#include "eng/Node.h"
#include "net/NetReply.h"

namespace rarov {

class RiskLayerHost {
public:
    virtual ~RiskLayerHost() = default;
    // Seconds left on the countdown; 0 when it is stopped or over.
    virtual int countdownLeft() const = 0;
    // Whether a layer of that name can be opened here.
    virtual bool hasLayerClass(const std::string& name) const = 0;
};

class RiskLayer : public eng::Layer {
public:
    static constexpr const char* TAG = "RiskLayer";
    using Factory =
        std::function<eng::ErrorOr<std::shared_ptr<RiskLayer>>(const RiskLayerParams&, std::weak_ptr<RiskLayerHost>)>;

    // Each countdown value; `restart` marks the first value after a start, a delay or a resume.
    virtual void chanageTimeLabel(std::optional<int> /*seconds*/, bool /*restart*/) {}
    virtual void timeOutHandler() {}
    virtual void showInsuranceAction() {}
    virtual void afterClickSureHandler() {}
    // Where the local player's hand is copied to; null when the layout has no such place.
    virtual eng::Node* handCardLayer() const { return nullptr; }
    // The copied hand is greyed on a read-only copy.
    bool isReadOnly() const { return params.isInVisible; }
    const RiskLayerParams& record() const { return params; }

    template <class T>
    static Factory factory() {
        return [](const RiskLayerParams& p,
                  std::weak_ptr<RiskLayerHost> host) -> eng::ErrorOr<std::shared_ptr<RiskLayer>> {
            std::shared_ptr<RiskLayer> layer(new T(p, std::move(host)));
            ENG_TRY_VOID(layer->init());
            return layer;
        };
    }

protected:
    RiskLayer(const RiskLayerParams& p, std::weak_ptr<RiskLayerHost> host) : params(p), _host(std::move(host)) {}
    virtual eng::ErrorOr<void> init() = 0;
    // The layer closes itself through the host, which empties its slot.
    void closeSelf();
    std::shared_ptr<RiskLayerHost> host() const { return _host.lock(); }
    // A request of the decision by its command-map key, with the offer's order id added; false
    // when this table has no command for it.
    static bool sendRequest(std::string_view key, nlohmann::json body,
                            std::function<void(const NetReply&)> onReply = {});
    // Who must still be there for a refused request to be told: the layer on the screen, or, for
    // a layer that closes as it sends, its host (the table it was shown on).
    enum class ReplyTo { Layer, Host };
    // What a request that got no answer in time toasts: the link's own text for it, or the
    // fallback, for a request whose failure has its own words.
    enum class TimeOutText { Link, Fallback };
    // A reply handler that toasts the server's text for a refusal's code (else the fallback's);
    // a reply that finds no one to tell is dropped.
    std::function<void(const NetReply&)> toastRefusal(ReplyTo who = ReplyTo::Layer,
                                                      std::string_view fallbackKey = "tip_error_desc_7",
                                                      TimeOutText onTimeOut = TimeOutText::Link);
    // Styled by the table style now and on every later change of it.
    static void styleWidget(const std::shared_ptr<eng::Node>& node, StyleKey key);

    RiskLayerParams params;
    std::weak_ptr<RiskLayerHost> _host;
};

}  // namespace rarov
