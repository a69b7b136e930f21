// The help screen: maps/help.file laid out in the text grid, with pictures of
// the balls.
#pragma once

// One help frame: reads the file on the first frame of a visit, draws it and
// goes back to the menu on Space or a click on the prompt.
void HelpTick();
