#pragma once
// The plan view's plain selection click: only the locations with the clicked
// name stay selected, in both tables.

class VLocationFileLayerDocument;

// The names are collected first and written afterwards, so no write moves
// the table under a walk over it.
void vSelectOnly(VLocationFileLayerDocument& doc, const char* name);
