#pragma once
void HelpTick();
