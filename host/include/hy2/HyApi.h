// The host library's public interface: its export marker, and the rules for
// calling it that every header's operations follow.
//
// Threads: the host calls a plug-in from one thread at a time, its frame-loop
// thread (exports, init and exit, creation functions, block functions, block
// callbacks, post-render callbacks), and a plug-in calls the host only from
// inside those calls. A plug-in starts no threads; the host takes no locks.
//
// Beside each operation a plug-in calls, a mark says where it may be called:
//   [load]         in the module's exports and the record's init and exit functions
//   [create]       in a block's creation function
//   [block]        in a block function or a block callback
//   [post-render]  in a post-render callback (HyRenderContext::AddPostRenderCallback)
//   [any]          in any of them
// These headers hold only what a plug-in may call. What the host, the player
// and the tests do beyond that (building instances, prototypes' and
// declarations' contents, parsing values, the hierarchy and shape of
// entities, the engine context's own side, the scene, the render context and
// the input) lives in host/src and is not installed, so that what the host
// gains there changes no layout a module compiles against.
//
// Ownership: the host creates and destroys every object, declaration,
// prototype and block instance; a plug-in refers to them and never frees one,
// except what it made and has not yet handed over (a declaration, a
// prototype). A pointer the host returns stays valid while its object lives.
#pragma once

// The host is a shared library; plug-ins are built with hidden visibility, so
// every host symbol they call must be marked default here.
#define HY_API __attribute__((visibility("default")))

// The interface passes standard-library strings and containers, so a module is
// built with the host's standard library and its string ABI: GCC's libstdc++
// with the C++11 ABI. Another would compile, then misread every string. The
// web build compiles the host and its modules with emscripten's one libc++.
#include <cstddef>
#if defined(_LIBCPP_VERSION) && !defined(__EMSCRIPTEN__)
#error "a module of this host is built with libstdc++, the host's standard library, not libc++"
#elif defined(_GLIBCXX_USE_CXX11_ABI) && !_GLIBCXX_USE_CXX11_ABI
#error "a module of this host is built with libstdc++'s C++11 ABI: remove -D_GLIBCXX_USE_CXX11_ABI=0"
#endif
