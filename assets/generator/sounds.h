#pragma once

#include <vector>

namespace skarn::assets {

constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;

// Short effects at kEffectRate: a unit exploding, a bomb's blast, an ECM pulse.
std::vector<float> SynthesiseExplosion();
std::vector<float> SynthesiseBlast();
std::vector<float> SynthesiseEcm();

// Looping tracks at kMusicRate, each a whole number of bars whose last notes ring on into the first.
std::vector<float> ComposeTitleTrack();
std::vector<float> ComposeLobbyTrack();
std::vector<float> ComposeBattleTrack();

}  // namespace skarn::assets
