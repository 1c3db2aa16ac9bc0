// The score: seven sections that follow the parts, their grooves, chords and melodies, and an
// accent on every cue of the show so the pictures hit with the drums; then the mix, the dips
// before the cues, the master and the Ogg Vorbis file.
#include "content/music.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/built_in_sync.h"
#include "content/ogg_vorbis.h"
#include "content/synth.h"

namespace {

// The moments at which the show's parts react, from the cue tracks of its built-in sync: the show
// fires a track's cues in stored order, so a cue stored after a later one fires right after that
// one (a frame later), not at its own time. The music's hit for it belongs there.
template <size_t N>
std::vector<double> Reactions(const float (&times)[N]) {
  std::vector<double> out;
  double fired = 0.0;
  for (const float cue : times) {
    fired = std::max(fired, double(cue));
    out.push_back(fired);
  }
  return out;
}
const std::vector<double> CUES_1 = Reactions(BUILT_IN_CUES_1), CUES_2 = Reactions(BUILT_IN_CUES_2),
                          CUES_3 = Reactions(BUILT_IN_CUES_3), CUES_4 = Reactions(BUILT_IN_CUES_4);

// The moment part n (1 to 7) begins.
double PartStart(int n) { return double(BUILT_IN_PART_STARTS[n - 1]); }

// Every moment the picture reacts, of all tracks, once each and ascending.
std::vector<double> AllReactions() {
  std::vector<double> cues;
  for (const std::vector<double>* track : {&CUES_1, &CUES_2, &CUES_3, &CUES_4}) {
    cues.insert(cues.end(), track->begin(), track->end());
  }
  std::sort(cues.begin(), cues.end());
  cues.erase(std::unique(cues.begin(), cues.end()), cues.end());
  return cues;
}

// Chords by name: a triad in the pad's register and the bass root.
struct Chord {
  std::vector<int> notes;
  int root;
};
const Chord AM{{57, 60, 64}, 33}, FM{{53, 57, 60}, 29}, CM{{55, 60, 64}, 36}, GM{{55, 59, 62}, 31},
    EM{{52, 55, 59}, 40}, DM{{50, 53, 57}, 38}, E7{{52, 56, 62}, 40}, BB{{53, 58, 62}, 34}, CE{{52, 55, 60}, 40};

enum class Style { INTRO, DRIVE, TWIRL, GLIDE, BALL, STORM, CLIMAX, OUTRO };

// A stretch of the track that keeps one groove. Bars start at `anchor` + n bars; the cues of a
// part sit near this grid (the cue tables are given to a tenth of a second) and the grid moments
// nearest to them are moved onto them (StereoMix::moves).
struct Section {
  double start, end, anchor;
  Style style;
  std::vector<const Chord*> chords;  // one per bar, repeating
  int transpose = 0;                 // semitones, for chords and melody
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections{
      // The theme's loop is heard whole only in the intro and the drive; every later section has
      // its own progression, the storm turns on the dominant and the climax rises a tone.
      {PartStart(1), PartStart(2), 0.325, Style::INTRO, {&AM, &AM, &FM, &FM, &CM, &CM, &GM, &GM}},
      {PartStart(2), PartStart(3), 23.225, Style::DRIVE, {&AM, &FM, &CM, &GM}},
      {PartStart(3), PartStart(4), 34.35, Style::TWIRL, {&DM, &AM, &DM, &AM, &FM, &GM, &AM, &AM}},
      {PartStart(4), PartStart(5), 45.55, Style::GLIDE, {&FM, &GM, &CE, &AM, &FM, &GM, &E7, &E7}},
      {PartStart(5), 79.55, 57.025, Style::BALL,
       {&AM, &FM, &GM, &EM, &AM, &FM, &GM, &GM, &DM, &AM, &BB, &FM, &DM, &EM, &E7, &E7}},
      {79.55, PartStart(6), 79.275, Style::STORM, {&DM, &E7, &AM, &FM, &DM, &BB, &E7, &E7}},
      {PartStart(6), PartStart(7), 91.225, Style::CLIMAX, {&AM, &FM, &CM, &GM, &FM, &GM, &E7, &AM}, 2},
      {PartStart(7), MUSIC_LENGTH, PartStart(7), Style::OUTRO, {&AM}},
  };
  return sections;
}

const Section& SectionAt(double t) {
  for (const Section& s : Sections()) {
    if (t >= s.start && t < s.end) return s;
  }
  return Sections().back();
}

// A melody note: start in eighths within a four-bar phrase, length in eighths, pitch.
struct Note {
  int step, length, pitch;
};
const Note MELODY_A[] = {{0, 3, 76},  {3, 1, 74},  {4, 2, 72},  {6, 2, 69},  {8, 2, 72},  {10, 2, 74},
                         {12, 3, 76}, {15, 1, 72}, {16, 3, 79}, {19, 1, 76}, {20, 2, 74}, {22, 2, 72},
                         {24, 4, 74}, {28, 2, 71}, {30, 2, 74}};
const Note MELODY_B[] = {{0, 3, 81},  {3, 1, 79},  {4, 2, 76},  {6, 2, 72},  {8, 3, 77},  {11, 1, 76},
                         {12, 4, 72}, {16, 2, 76}, {18, 2, 79}, {20, 3, 84}, {23, 1, 83}, {24, 6, 79},
                         {30, 1, 83}, {31, 1, 86}};
// The answer of the ball's second half and the climax: rising sequences over the turn to E.
const Note MELODY_C[] = {{0, 2, 74},  {2, 1, 76},  {3, 1, 77},  {4, 4, 81},  {8, 2, 76},  {10, 1, 77},
                         {11, 1, 79}, {12, 4, 82}, {16, 2, 77}, {18, 2, 81}, {20, 2, 84}, {22, 2, 81},
                         {24, 3, 80}, {27, 1, 81}, {28, 2, 83}, {30, 2, 80}};

class Score {
 public:
  explicit Score(StereoMix& mix) : mix_(mix) {}

  void Play() {
    MoveGridOntoCues();
    for (const Section& s : Sections()) PlaySection(s);
    PlayAccents();
  }

 private:
  // Only events inside the section sound; a section's end cuts what would start after it.
  bool Inside(const Section& s, double t) const { return t >= s.start - 1e-9 && t < s.end; }

  void Drum(const Section& s, double t, void (*hit)(StereoMix&, double, double), double gain) {
    if (!Inside(s, t)) return;
    hit(mix_, t, gain);
    drumHits_.push_back(t);
  }

  void PlaySection(const Section& s) {
    const int firstBar = int(std::floor((s.start - s.anchor) / BAR));
    for (int bar = firstBar; s.anchor + bar * BAR < s.end; ++bar) {
      const double t = s.anchor + bar * BAR;
      const int index = ((bar % int(s.chords.size())) + int(s.chords.size())) % int(s.chords.size());
      Chord chord = *s.chords[size_t(index)];
      for (int& n : chord.notes) n += s.transpose;
      chord.root += s.transpose;
      PlayBar(s, bar, t, chord);
    }
  }

  void Harmony(const Section& s, double t, const Chord& chord, double gain) {
    const double begin = std::max(t, s.start), end = std::min(t + BAR, s.end);
    if (end > begin + 0.05) Pad(mix_, begin, end - begin, chord.notes, gain);
  }

  void Arpeggio(const Section& s, double t, const Chord& chord, double gain, double brightness, int steps) {
    static const int ORDER[] = {0, 1, 2, 3, 2, 1, 3, 4};
    for (int i = 0; i < steps; ++i) {
      const double at = t + i * BEAT / 4;
      if (!Inside(s, at)) continue;
      const int k = ORDER[i % 8];
      const int note = chord.notes[size_t(k % 3)] + 12 * (1 + k / 3);
      Pluck(mix_, at, note, gain * (i % 4 == 0 ? 1.0 : 0.7), brightness, (i % 2 ? 0.7 : -0.7));
    }
  }

  void Melody(const Section& s, double t, int bar, const Note* notes, size_t count, double gain) {
    const double phraseStart = t - (((bar % 4) + 4) % 4) * BAR;
    for (size_t i = 0; i < count; ++i) {
      const double at = phraseStart + notes[i].step * BEAT / 2;
      if (at < t - 1e-9 || at >= t + BAR - 1e-9 || !Inside(s, at)) continue;
      Lead(mix_, at, notes[i].length * BEAT / 2 * 0.9, notes[i].pitch + s.transpose, gain);
    }
  }

  void Hats(const Section& s, double t, int perBeat, double gain, bool openOffbeats) {
    for (int i = 0; i < 4 * perBeat; ++i) {
      const double at = t + i * BEAT / perBeat;
      if (!Inside(s, at)) continue;
      const bool offbeat = perBeat >= 2 && (i % perBeat) == perBeat / 2;
      HiHat(mix_, at, gain * (i % perBeat == 0 ? 0.7 : 1.0), openOffbeats && offbeat, (i % 2) ? 0.35 : -0.25);
    }
  }

  void PlayBar(const Section& s, int bar, double t, const Chord& chord) {
    auto beat = [t](double b) { return t + b * BEAT; };
    switch (s.style) {
      case Style::INTRO: {
        // A bar-long boom on every downbeat, hats and bass from the middle, a riser to the drop.
        Harmony(s, t, chord, 0.16);
        Arpeggio(s, t, chord, 0.05 + 0.004 * bar, 0.2 + 0.05 * bar, 16);
        Drum(s, beat(0), Kick, 0.9);
        if (bar % 2 == 1) Crash(mix_, std::max(s.start, beat(0)), 0.12);
        if (bar >= 8) {
          Hats(s, t, 2, 0.12, false);
          for (int b = 0; b < 4; ++b) {
            if (Inside(s, beat(b + 0.5))) Bass(mix_, beat(b + 0.5), BEAT * 0.45, chord.root + 12, 0.3, 0.5);
          }
        }
        if (bar == 14) Riser(mix_, beat(0), 2 * BAR - 0.1, 0.35);
        break;
      }
      case Style::DRIVE: {
        // A hit on every beat: kicks on one and three, snares on two and four, off-beat bass.
        Harmony(s, t, chord, 0.14);
        Arpeggio(s, t, chord, 0.09, 0.7, 16);
        for (int b = 0; b < 4; ++b) {
          Drum(s, beat(b), (b % 2) ? Snare : Kick, b % 2 ? 1.0 : 1.0);
          if (Inside(s, beat(b + 0.5))) Bass(mix_, beat(b + 0.5), BEAT * 0.4, chord.root + 12, 0.34, 0.8);
        }
        Hats(s, t, 4, 0.1, true);
        break;
      }
      case Style::TWIRL: {
        // Half time: a kick on one, a snare on three, the bass rolling in sixteenths.
        Harmony(s, t, chord, 0.15);
        Drum(s, beat(0), Kick, 1.0);
        Drum(s, beat(2), Snare, 0.8);
        if (bar % 2 == 1) Drum(s, beat(2.5), Kick, 0.6);
        static const int ROLL[] = {0, 0, 12, 0, 0, 12, 0, 7, 0, 0, 12, 0, 7, 0, 12, 10};
        for (int i = 0; i < 16; ++i) {
          const double at = t + i * BEAT / 4;
          if (Inside(s, at)) Bass(mix_, at, BEAT / 4 * 0.8, chord.root + ROLL[i], 0.38, 0.6);
        }
        Hats(s, t, 4, 0.07, false);
        Arpeggio(s, t, chord, 0.06, 0.9, 16);
        break;
      }
      case Style::GLIDE: {
        // Kick and snare every two beats, a singing lead over slow chords.
        Harmony(s, t, chord, 0.15);
        Drum(s, beat(0), Kick, 1.0);
        Drum(s, beat(2), Snare, 0.75);
        Drum(s, beat(3.5), Kick, 0.5);
        for (int b = 0; b < 8; ++b) {
          const double at = t + b * BEAT / 2;
          if (Inside(s, at)) Bass(mix_, at, BEAT / 2 * 0.8, chord.root + (b % 2 ? 12 : 0), 0.4, 0.45);
        }
        Hats(s, t, 2, 0.1, true);
        Melody(s, t, bar, MELODY_A, std::size(MELODY_A), 0.3);
        break;
      }
      case Style::BALL: {
        Harmony(s, t, chord, 0.13);
        // The bar's first beat carries the flash: a kick with a crash on top.
        Drum(s, beat(0), Kick, 1.0);
        if (Inside(s, beat(0))) Crash(mix_, beat(0), 0.3);
        Drum(s, beat(1), Snare, 0.7);
        Drum(s, beat(2), Kick, 0.5);
        Drum(s, beat(2.75), Kick, 0.5);
        Drum(s, beat(3), Snare, 0.7);
        if (bar % 4 == 3) {
          for (int i = 0; i < 4; ++i) Drum(s, beat(3 + i / 4.0), Snare, 0.3 + 0.1 * i);
        }
        for (int b = 0; b < 8; ++b) {
          const double at = t + b * BEAT / 2;
          if (Inside(s, at)) Bass(mix_, at, BEAT / 2 * 0.7, chord.root + (b % 2 ? 12 : 0), 0.42, 0.7);
        }
        Hats(s, t, 2, 0.12, true);
        switch ((bar / 4) % 4) {
          case 0: Melody(s, t, bar, MELODY_A, std::size(MELODY_A), 0.26); break;
          case 1: Melody(s, t, bar, MELODY_B, std::size(MELODY_B), 0.26); break;
          default: Melody(s, t, bar, MELODY_C, std::size(MELODY_C), 0.26); break;
        }
        break;
      }
      case Style::STORM: {
        // Four on the floor with sixteenth bass; the last bars roll into the next part.
        Harmony(s, t, chord, 0.12);
        for (int b = 0; b < 4; ++b) Drum(s, beat(b), Kick, 1.0);
        Drum(s, beat(1), Clap, 0.8);
        Drum(s, beat(3), Clap, 0.8);
        for (int i = 0; i < 16; ++i) {
          const double at = t + i * BEAT / 4;
          if (Inside(s, at)) Bass(mix_, at, BEAT / 4 * 0.95, chord.root + (i % 4 == 2 ? 12 : 0), 0.34, 0.5);
        }
        Hats(s, t, 4, 0.12, true);
        Arpeggio(s, t, chord, 0.08, 1.0, 16);
        if (t + BAR > s.end - 1.6 && t < s.end) {
          for (double at = std::max(t, s.end - 1.5); at < std::min(t + BAR, s.end - 0.05); at += BEAT / 8) {
            Snare(mix_, at, 0.2 + 0.4 * (at - (s.end - 1.5)) / 1.5);
          }
        }
        if (bar == 6) Riser(mix_, t, 2 * BAR - 0.2, 0.3);
        break;
      }
      case Style::CLIMAX: {
        Harmony(s, t, chord, 0.15);
        // From the second half the backbeat carries the cues: snares doubled by claps.
        const bool backbeat = t > 102.0;
        Drum(s, beat(0), Kick, backbeat ? 0.75 : 1.0);
        Drum(s, beat(1), Snare, 1.0);
        Drum(s, beat(2), Kick, backbeat ? 0.75 : 1.0);
        Drum(s, beat(2.5), Kick, 0.5);
        Drum(s, beat(3), Snare, 1.0);
        if (backbeat) {
          Drum(s, beat(1), Clap, 0.8);
          Drum(s, beat(3), Clap, 0.8);
        }
        for (int b = 0; b < 8; ++b) {
          const double at = t + b * BEAT / 2;
          if (Inside(s, at)) Bass(mix_, at, BEAT / 2 * 0.8, chord.root + (b % 2 ? 12 : 0), 0.45, 0.8);
        }
        Hats(s, t, 4, 0.1, true);
        Arpeggio(s, t, chord, 0.06, 0.8, 16);
        switch ((bar / 4) % 3) {
          case 0: Melody(s, t, bar, MELODY_B, std::size(MELODY_B), 0.3); break;
          case 1: Melody(s, t, bar, MELODY_C, std::size(MELODY_C), 0.3); break;
          default: Melody(s, t, bar, MELODY_A, std::size(MELODY_A), 0.3); break;
        }
        break;
      }
      case Style::OUTRO: {
        // One long chord and a slowing arpeggio that fades into the end, all from the first bar.
        if (bar != 0) break;
        Pad(mix_, s.start, s.end - s.start - 1.0, chord.notes, 0.2);
        Bass(mix_, s.start, 3.0, chord.root, 0.5, 0.3);
        Kick(mix_, s.start, 1.0);
        drumHits_.push_back(s.start);
        Crash(mix_, s.start, 0.3);
        for (int i = 0; i < 24; ++i) {
          const double at = s.start + 0.3 + i * BEAT / 2 * (1 + i * 0.04);
          if (at < s.end - 0.6) Pluck(mix_, at, chord.notes[size_t(i % 3)] + 24 - 12 * (i % 2), 0.12 * (1 - i / 26.0), 0.5, i % 2 ? 0.6 : -0.6);
        }
        break;
      }
    }
  }

  // The sixteenth of the section's grid that a cue stands for. The cue tables are given to a tenth
  // of a second, so the moment meant lies near the cue, most likely up to a tenth after it: of the
  // sixteenths from 60 ms before to 110 ms after the cue, a beat is taken before an eighth and an
  // eighth before a sixteenth, the nearest to 45 ms after the cue among equals.
  static double GridMoment(double cue) {
    const Section& s = SectionAt(cue);
    const double sixteenth = BEAT / 4;
    const int first = int(std::ceil((cue - 0.06 - s.anchor) / sixteenth - 1e-9));
    const int last = int(std::floor((cue + 0.11 - s.anchor) / sixteenth + 1e-9));
    int best = int(std::lround((cue + 0.045 - s.anchor) / sixteenth));
    double bestScore = -1e9;
    for (int k = first; k <= last; ++k) {
      const int weight = (k % 4 == 0) ? 2 : (k % 2 == 0) ? 1 : 0;
      const double score = weight - std::fabs(s.anchor + k * sixteenth - (cue + 0.045));
      if (score > bestScore) {
        bestScore = score;
        best = k;
      }
    }
    return s.anchor + best * sixteenth;
  }

  // The show reacts on the first frame at or past a cue, so the music's hit belongs on the cue
  // itself: the score's time is bent so that the grid moment of each cue falls on it, with every
  // note written for it (StereoMix::Place). A grid moment meant by two cues takes the earlier.
  void MoveGridOntoCues() {
    for (double cue : AllReactions()) {
      double grid = GridMoment(cue);
      // Two cues a tenth apart (of different tracks) may mean the same moment: the picture reacts
      // to both, so the later takes the next sixteenth.
      if (!mix_.moves.empty() && grid <= mix_.moves.back().first + 1e-6) {
        if (cue - mix_.moves.back().second < 0.05) continue;
        grid = mix_.moves.back().first + BEAT / 4;
      }
      mix_.moves.push_back({grid, cue});
    }
  }

  // The grid moment a cue was given (that of the cue a few hundredths before it when it has none).
  double GridOf(double cue) const {
    double grid = GridMoment(cue);
    for (const auto& [from, to] : mix_.moves) {
      if (to <= cue + 1e-9) grid = from;
    }
    return grid;
  }

  // Every cue gets an onset on its own time: where no drum of the groove was moved onto it, a clap
  // is put there; track 3 adds a chord stab. The biggest moments get a blow: part 5's inversions
  // (track 3 from 56.3 s to 90.5 s) and part 6's jumps (track 4 from 90.5 s).
  void PlayAccents() {
    std::vector<double> accents;
    auto cue = [&](double time, bool stab, bool blow) {
      for (double a : accents) {
        if (std::fabs(a - time) < 0.05) return;
      }
      accents.push_back(time);
      // Written at the cue's grid moment, sounding on the cue itself (or, for a cue that shares
      // its grid moment with an earlier one, on that one's time).
      const double at = GridOf(time);
      const bool covered = std::any_of(drumHits_.begin(), drumHits_.end(), [&](double d) { return std::fabs(d - at) < 1e-6; });
      const Section& s = SectionAt(time);
      const int bar = int(std::floor((at - s.anchor) / BAR + 1e-9));
      const int index = ((bar % int(s.chords.size())) + int(s.chords.size())) % int(s.chords.size());
      std::vector<int> notes = s.chords[size_t(index)]->notes;
      for (int& n : notes) n += 12 + s.transpose;
      if (blow) {
        Boom(mix_, at, 0.9);
        Crash(mix_, at, 0.3);
        Stab(mix_, at, notes, 0.4);
        Clap(mix_, at, 0.8);
        return;
      }
      if (stab) Stab(mix_, at, notes, 0.3);
      if (!covered) {
        // Off the groove's own drums the cue gets a hit of its own, a kick under a clap.
        Kick(mix_, at, 0.7);
        Clap(mix_, at, 0.9);
      }
    };
    for (double c : CUES_3) {
      if (c > PartStart(5) && c <= PartStart(6)) cue(c, true, true);
    }
    for (double c : CUES_4) {
      if (c > PartStart(6)) cue(c, false, true);
    }
    for (double c : CUES_1) cue(c, false, false);
    for (double c : CUES_2) cue(c, false, false);
    for (double c : CUES_3) cue(c, true, false);
    for (double c : CUES_4) cue(c, false, false);
  }

  StereoMix& mix_;
  std::vector<double> drumHits_;
};

// Just before every moment the picture reacts the whole mix dips for a few hundredths, as under a
// sidechain, so that the hit on the cue rises out of the groove around it and is heard on the cue
// rather than on a neighbouring note of the groove.
void DuckBeforeCues(StereoMix& mix) {
  constexpr double LENGTH = 0.022, FALL = 0.004, RISE = 0.002, DEPTH = 0.25;
  std::vector<float> gain(size_t(mix.Frames()), 1.0f);
  for (double cue : AllReactions()) {
    const int end = int(std::lround(cue * SAMPLE_RATE));
    for (int i = std::max(0, end - int(LENGTH * SAMPLE_RATE)); i < std::min(end, mix.Frames()); ++i) {
      const double before = cue - double(i) / SAMPLE_RATE;  // seconds to the cue
      double g = DEPTH;
      if (before > LENGTH - FALL) g = 1 - (1 - DEPTH) * 0.5 * (1 - std::cos(M_PI * (LENGTH - before) / FALL));
      if (before < RISE) g = 1 - (1 - DEPTH) * 0.5 * (1 - std::cos(M_PI * before / RISE));
      gain[size_t(i)] = std::min(gain[size_t(i)], float(g));
    }
  }
  for (int i = 0; i < mix.Frames(); ++i) {
    mix.left[size_t(i)] *= gain[size_t(i)];
    mix.right[size_t(i)] *= gain[size_t(i)];
  }
}

}  // namespace

std::vector<int16_t> SynthesiseMusic() {
  StereoMix mix(MUSIC_LENGTH);
  Score(mix).Play();
  ApplyEcho(mix, 3 * BEAT / 4, 0.38);
  DuckBeforeCues(mix);
  // A short fade at both ends, so the track starts and stops in silence.
  const int fade = SAMPLE_RATE / 50;
  for (int i = 0; i < fade; ++i) {
    const float k = float(i) / fade;
    mix.left[size_t(i)] *= k;
    mix.right[size_t(i)] *= k;
    mix.left[size_t(mix.Frames() - 1 - i)] *= k;
    mix.right[size_t(mix.Frames() - 1 - i)] *= k;
  }
  // Mastered for playback and for the AAC of a recorded video: -14 LUFS, true peaks under -1 dBTP
  // with a margin for the 16-bit rounding, the lossy coding's overshoot and other meters'
  // interpolation.
  return Master(mix, -14.0, MASTER_CEILING_DB);
}

std::vector<uint8_t> ComposeMusic() { return EncodeOggVorbis(SynthesiseMusic(), SAMPLE_RATE); }
