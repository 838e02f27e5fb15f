MusicOn = 1
SoundOn = 0
Levels = { 1, 2, 3, }
