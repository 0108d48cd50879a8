#include "audio/music_player.h"

MusicId currentSong = -1;

int32_t InitMusic() { return 0; }
MusicId LoadSong(const char*) { return -1; }
int32_t PlaySong(MusicId) { return 0; }
int32_t SetSongRepeats(MusicId, int32_t) { return 0; }
int32_t StopSong(MusicId) { return 0; }
int32_t UnloadAllSongs() { return 1; }
int32_t ShutdownMusic() { return 1; }
