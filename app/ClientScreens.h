// The client's screens and which follows which.
#pragma once

class CGameApp;
class CScreenTable;

// Fills the table with every screen of the client and its hand-overs; the
// screens run beside the application's own match.
void FillClientScreens(CScreenTable& table, CGameApp& app);
