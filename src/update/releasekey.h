#pragma once

// The public half of the release key: reports and program packages are taken only when
// signed with its secret half, which the release process keeps outside this repository.
// To replace it: make a new pair, put the public half here as hex, build and roll out a
// program signed with the old key that carries the new one.
namespace tovak {

inline constexpr char kReleasePublicKeyHex[] =
    "2a07ca5fd7419dd1458fc1f5c0f09f7e0befd655dace9f4bee0865ad6b06e7d3";

}  // namespace tovak
