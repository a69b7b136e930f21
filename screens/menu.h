#pragma once
void MenuTick();
