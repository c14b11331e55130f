#pragma once
// Window enumeration with a C++ callable. The callable answers true to go on and false to stop;
// an exception it throws stops the enumeration, is kept while user32 unwinds its own frames
// normally, and is thrown again after EnumWindows or EnumChildWindows has returned.
#include <windows.h>

#include <exception>
#include <utility>

namespace dl::platform {

namespace detail {

template <typename F>
struct EnumerationState {
  F& visit;
  std::exception_ptr failure;
};

template <typename F>
BOOL CALLBACK VisitEnumeratedWindow(HWND wnd, LPARAM param) noexcept {
  auto* state = reinterpret_cast<EnumerationState<F>*>(param);
  try {
    return state->visit(wnd) ? TRUE : FALSE;
  } catch (...) {
    state->failure = std::current_exception();
    return FALSE;
  }
}

}  // namespace detail

// Calls visit(HWND) for each top-level window.
template <typename F>
void ForEachTopLevelWindow(F&& visit) {
  detail::EnumerationState<F> state{visit, nullptr};
  ::EnumWindows(&detail::VisitEnumeratedWindow<F>, reinterpret_cast<LPARAM>(&state));
  if (state.failure) std::rethrow_exception(state.failure);
}

// Calls visit(HWND) for each descendant of `parent`.
template <typename F>
void ForEachChildWindow(HWND parent, F&& visit) {
  detail::EnumerationState<F> state{visit, nullptr};
  ::EnumChildWindows(parent, &detail::VisitEnumeratedWindow<F>, reinterpret_cast<LPARAM>(&state));
  if (state.failure) std::rethrow_exception(state.failure);
}

}  // namespace dl::platform
