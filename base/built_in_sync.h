// The show's built-in sync: the moments the seven parts begin and the four cue tracks, in seconds
// of show time. The timeline plays them when no sync file replaces them; the content generator
// composes the music's hits onto the same moments.
#pragma once

inline constexpr float BUILT_IN_PART_STARTS[] = {0.0f, 22.8f, 34.0f, 45.2f, 56.3f, 90.5f, 114.1f};

// Track 1 is deliberately not sorted around 83 s and 89.5 s: its cues fire in stored order,
// one per frame, whatever their times.
inline constexpr float BUILT_IN_CUES_1[] = {
    23.2f, 23.5f, 23.9f, 24.2f, 24.6f, 24.9f, 25.3f, 25.6f, 26.0f, 26.3f,
    26.7f, 27.0f, 27.4f, 27.7f, 28.1f, 28.4f, 28.8f, 29.1f, 29.5f, 29.8f,
    30.2f, 30.5f, 30.9f, 31.2f, 31.6f, 31.9f, 32.3f, 32.6f, 33.0f, 33.3f,
    79.6f, 79.9f, 80.3f, 80.6f, 81.0f, 81.3f, 81.7f, 82.0f, 82.4f, 82.7f,
    83.1f, 82.9f, 83.4f, 83.8f, 84.2f, 84.6f, 84.8f, 85.2f, 85.6f, 86.0f,
    86.3f, 86.7f, 87.8f, 89.5f, 89.3f, 89.2f, 89.3f, 89.4f, 89.5f, 89.7f,
    89.6f, 89.8f, 91.2f, 91.6f, 91.9f, 92.2f, 92.6f, 92.9f, 93.3f, 93.6f,
    94.0f, 94.3f, 94.7f, 95.0f, 95.4f, 95.7f, 96.1f, 96.4f, 96.8f, 97.1f,
    97.5f, 97.8f, 98.2f, 98.5f, 98.9f, 99.2f, 99.6f, 100.3f, 100.6f, 101.0f,
    101.3f, 101.7f, 102.0f, 102.4f, 103.8f, 105.2f, 106.6f, 108.0f, 109.3f, 110.7f,
};

inline constexpr float BUILT_IN_CUES_2[] = {
    1.7f,  3.1f,  4.5f,  5.9f,  7.3f,  8.7f,  10.1f, 11.5f, 12.9f, 14.3f, 15.7f, 17.1f, 18.5f, 19.9f,
    21.3f, 22.7f, 33.7f, 44.8f, 56.3f, 86.9f, 87.0f, 87.3f, 87.6f, 88.1f, 88.3f, 88.6f, 88.9f,
};

inline constexpr float BUILT_IN_CUES_3[] = {
    12.4f,  13.8f,  15.2f,  16.5f,  18.0f,  19.4f,  20.4f,  21.1f,  21.8f,  22.5f,
    34.4f,  35.1f,  35.8f,  37.1f,  38.5f,  39.9f,  41.3f,  42.7f,  43.4f,  44.1f,
    45.5f,  46.2f,  46.9f,  47.6f,  48.3f,  49.0f,  49.7f,  50.4f,  51.1f,  51.8f,
    52.5f,  53.2f,  53.9f,  54.6f,  55.3f,  56.0f,  61.9f,  67.5f,  73.1f,  78.7f,
    84.2f,  89.8f,  102.6f, 103.4f, 104.1f, 104.8f, 105.5f, 106.2f, 106.9f, 107.6f,
    108.3f, 109.0f, 109.7f, 110.4f, 111.1f, 111.8f, 112.5f, 113.2f,
};

inline constexpr float BUILT_IN_CUES_4[] = {
    57.0f, 58.4f, 59.8f, 61.2f, 62.6f, 64.0f, 65.4f, 66.8f, 68.2f,  69.6f,  71.0f,
    72.4f, 73.8f, 75.2f, 76.6f, 78.0f, 79.4f, 80.7f, 82.1f, 83.5f,  84.9f,  86.3f,
    87.8f, 89.1f, 90.5f, 103.0f, 104.4f, 105.8f, 107.3f, 108.6f, 110.1f, 111.4f, 112.8f,
};
