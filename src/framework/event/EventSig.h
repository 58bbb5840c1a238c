// Ties an event id to the type of its argument and of its handler's result, so that a dispatch
// or a handler with the wrong type does not build. Every id is given its signature once, where
// the ids are listed (common/EventTypes.h):
//
//     template <> struct EventSig<ET::GLOBAL_TOAST> { using Args = ToastArgs; using Result = void; };
//
// `Args` void: the event carries nothing. An id without a signature can be neither dispatched nor
// handled.
#pragma once

#include <optional>
#include <type_traits>

namespace rarov {

template <int Id>
struct EventSig;

template <int Id>
concept HasEventSig = requires {
    typename EventSig<Id>::Args;
    typename EventSig<Id>::Result;
};

template <int Id>
using EventArgsOf = typename EventSig<Id>::Args;
template <int Id>
using EventResultOf = typename EventSig<Id>::Result;

// What a typed dispatch returns: nothing for an event without a result, else the handler's
// result, absent when no handler is registered.
template <int Id>
using DispatchResultOf = std::conditional_t<std::is_void_v<EventResultOf<Id>>, void, std::optional<EventResultOf<Id>>>;

}  // namespace rarov
