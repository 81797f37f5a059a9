#pragma once
// The table and plot views of the open project, registered with the MDI
// client under their view commands.

// Registers the plan view, the Az./El. table and the five epoch plots; calling it again
// replaces the same makers.
void vRegisterSkyvaneViews();
