// The client's screens and which follows which.
#pragma once

class CScreenTable;

// Fills the table with every screen of the client and its hand-overs.
void FillClientScreens(CScreenTable& table);
