#pragma once
// The main window: menus built over the command router, the status bar (the prompt pane and the
// status line), an empty view area until the view comes, the AutoSave timer and the queue of
// deferred requests (post_frame_app_message). One instance; g_main_frame points at it while it
// lives. Created by the application object only in runs with a window.

#include "app/CRecentFileList.h"
#include "app/CommandRouter.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class CCmdCustomToolBar;
class COMMAND_PICTURES_AHEAD;
class QAction;
class QMenu;
class QStatusBar;

class CHelpWindow;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int k_autosave_timer_id = 10;
    // The Favorites bar: its buttons' commands, and those of Alt+1 .. Alt+9.
    static constexpr unsigned k_favorites_bar_id = 59411;
    static constexpr unsigned k_favorites_first_id = 33679;
    static constexpr unsigned k_favorites_last_id = 33709;
    static constexpr unsigned k_favorites_alt_first_id = 33711;

    explicit CMainFrame(CommandRouter& router);
    ~CMainFrame() override;

    // Whether the window was built: false when its status bar could not be made, and then
    // nothing else was built (no menus, bars or hooks); the application ends its start-up.
    bool created() const { return created_; }
    // Makes the status bar of a window being built; null when it cannot be made. A test replaces
    // it to see the failure path (an empty function restores the default).
    static void set_status_bar_factory(std::function<QStatusBar*(QWidget* parent)> factory);
    // Opens a web address or a local file with the desktop's program for it (help file, links,
    // documentation); false when nothing could open it. A test replaces the opener so that no
    // program starts (an empty function restores the desktop's).
    static bool open_url(const QString& url);
    static void set_url_opener(std::function<bool(const QString& url)> opener);

    // 0 built; 1 shown once (files may be dropped); 2 once the bar layout has been applied.
    int creation_state() const { return creation_state_; }
    // Applies the bar layout stored for the primary screen's size (a size seen for the first
    // time gets the first-run set; a damaged stored layout gives the default one) and reaches
    // state 2.
    void RestoreToolbars();
    // The two halves of RestoreToolbars: the layout applied (before the window shows, so that
    // its bars are laid out once, with it), then state 2 reached (from then on files may open at
    // once) with the items' states as the job now gives them (the buttons of the first picture
    // show them, not those of the start before the job was made).
    void PlaceToolbars();
    void toolbars_restored();
    // Stores the bar layout for the primary screen's size; only in creation state 2 of a run with
    // a window, and only once a profile key is known.
    void SaveToolbars();
    // The registry section of the layout, "Toolbars at <W>x<H>\Persistence".
    static CString ToolbarsStateSection(QSize screen);
    // The primary screen's size, or the one a test injects (an empty size ends the injection).
    static QSize screen_size();
    static void set_screen_size(QSize size);
    enum BarSet { AllOn, AllOff, Common, FirstRun };
    void show_bar_set(BarSet set);
    // The toolbar or docking bar with this id (View > Toolbars command id); null when unknown.
    QWidget* bar(unsigned id) const;
    // Whether the document may open files now (see CTarnDoc::OnOpenDocument).
    bool IsFrameReady() const;
    // Pane 1 shows the current status text.
    void RefreshStatusPane();

    // Deferred work: queued and carried out from the event loop; requests that arrive while the
    // application is still starting, or whose precondition does not hold, wait 300 ms and retry.
    // A request whose precondition still fails after k_request_retry_limit tries (a minute) is
    // dropped and the session log says so, so that nothing retries for ever.
    static constexpr int k_request_retry_limit = 200;
    void post_app_message(int kind, long argument);
    void post_command(unsigned id);
    // Runs the command now; 1 when a handler ran.
    int send_command(unsigned id);
    // Asks "Save changes to <title>?" for a modified document: Yes saves (false when the save
    // failed), No discards, Cancel answers false. True at once in quiet and batch runs.
    bool SaveModified();
    // Runs the update handler of every menu item.
    void update_menu_states();
    QAction* action(unsigned id) const;
    // Fills every menu of the menu bar now. A menu is otherwise filled when it is first opened
    // (the window starts sooner); its commands' actions, with their keys, exist from the start.
    // Whatever walks the menu tree (the Favorites bar's menu paths, its picker) fills it first.
    void fill_menus();
    // Reads the user-interface settings of the profile key: the recent-file list (57616-57625;
    // later additions are written there at once), the favourites, the remembered folders, the
    // report file name and, in an interactive run, the start-up directory and the window's
    // placement. The window's destruction stores them again.
    void load_ui_settings(const char* profile_key);
    const CRecentFileList& recent_files() const { return recent_files_; }
    // Setup > Favorite Directories (5, "Dir%d") and Go > Favorite Positions (6, "XYZ%d"), read
    // with the recent files and written at every change.
    const CRecentFileList& favourite_directories() const { return favourite_dirs_; }
    const CRecentFileList& favourite_positions() const { return favourite_positions_; }
    // The main window's placement in "<profile>\Persistance" ("flags", "showCmd", "x1", "y1",
    // "x2", "y2"); restoring keeps the window on the desktop (see set_placement_on_desktop).
    void save_window_placement() const;
    bool restore_window_placement();
    // The desktop's available area (the injected screen size when a test set one).
    static QRect desktop_area();
    // The application's registry profile key; empty until load_ui_settings.
    const CString& profile_key() const { return profile_key_; }
    // Opens entry `index` of the recent-file list after asking to save a modified job; an
    // entry that fails to open leaves the list.
    void open_recent_file(unsigned index);
    // Help Topics: the manual's contents (index.html of the Documentation folder shipped with
    // the program) in the help window; an error naming the folder when the manual is missing.
    void open_help_file();
    // The help window, once Help Topics made it; null before.
    CHelpWindow* help_window() const { return help_window_; }
    QWidget* view_area() const { return view_area_; }
    CCmdCustomToolBar* favorites_bar() const { return favorites_bar_; }
    // Fills the Current bar's net box with the nets of the job (not while its list is open).
    void refill_net_box();

    bool autosave_running() const { return autosave_timer_.isActive(); }
    int autosave_period() const { return autosave_minutes_; }
    void set_autosave_period(int minutes);
    void toggle_autosave();
    // What the AutoSave timer does when it fires: posts File > Save for a modified document that
    // has a path name.
    void on_autosave_timer();
    // Number of queued deferred requests (tests).
    size_t pending_requests() const { return requests_.size(); }
    // Carries out the queued requests that can run now.
    void run_requests();
    // Takes the queued requests of one kind out of the queue; every other request stays, in its
    // order. The number taken out.
    size_t drain_app_messages(int kind);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CHelpWindow* help_window_ = nullptr;
    struct Request {
        int kind;
        long argument;
        int tries = 0;
    };
    void build_menus();
    // The rows of one menu of the menu bar, its popups with it, put in when it is first opened.
    void fill_menu(QMenu* menu);
    QMenu* add_menu(QMenu* parent, const char* text);
    // The command's action: made once per id, with its keys; a second row of the same id gets
    // an item of its own that follows the first's state (made when its menu is filled).
    QAction* make_item(unsigned id, const char* text, const char* prompt);
    // Gives one item the state, text and tip its command's update gives.
    void update_item(unsigned id, QAction* item);
    QAction* make_follower(QAction* first, unsigned id, const char* text, const char* prompt);
    // Gives the item its keys (", " between several); typing keys act only in the view.
    void set_keys(QAction* item, const std::string& keys);
    // False when the request must wait and be tried again.
    bool carry_out(const Request& request);
    void register_frame_commands();
    void register_favourite_commands();
    void register_current_bar_commands();
    void register_position_bar_commands();
    // The Current bar's net box (1250): the typed or chosen net is applied when Enter is
    // pressed, the box is left or an entry is chosen.
    void add_net_box(class QToolBar* bar);
    // The Custom Properties bar's content: Only (1863), the property box (1865) and the button of
    // the property dialog (1864).
    QWidget* make_custom_property_panel(QWidget* parent);
    void register_help_links();
    // The list's entry `k` as a menu item: shown with "&<k+1> <entry>" while it exists.
    static void list_item_update(const CRecentFileList& list, unsigned k, CCmdUI& ui);
    void fill_dialog_bar(unsigned id, class QToolBar* bar);
    // A bar's entry field: `apply` gets the typed text when Enter is pressed or the field is left.
    void add_value_box(class QToolBar* bar, unsigned id, int width, const char* tip,
                       std::function<void(class QLineEdit* box, const QString& typed)> apply);
    void update_bar_controls();
    // The bar control named "control<id>" of type T, or null: looked up in the window's tree once
    // and kept while it exists (the bars' controls are refreshed four times a second).
    template <class T> T* bar_control(unsigned id);
    // The Position bar's labels of its two coordinate fields (1278, 1279): "X:" / "Y:", "dx:" /
    // "dy:", "R:" / "A:" or "dr:" / "da:" by the cursor display (coordinate_label).
    void set_position_bar_labels();
    // The caption: the job's title, "*" while it is modified, and the program's name.
    void update_caption();
    void create_bars();
    void dock_default_layout();
    QAction* bar_action(unsigned id);

    CommandRouter& router_;
    int creation_state_ = 0;
    int autosave_minutes_ = 10;
    QTimer autosave_timer_;
    QTimer request_timer_;
    // Refreshes the bar buttons' states while bars are shown.
    QTimer bar_update_timer_;
    std::map<unsigned, QWidget*> bars_;
    std::map<unsigned, QPointer<QObject>> bar_controls_;
    CString profile_key_;
    std::deque<Request> requests_;
    std::map<unsigned, QAction*> actions_;
    // The menus of the menu bar not yet filled: the first row after each one's popup row.
    std::map<QMenu*, size_t> unfilled_menus_;
    // The own tooltips of the items whose update gives another for now.
    std::map<unsigned, QString> own_tips_;
    CRecentFileList recent_files_;
    CRecentFileList favourite_dirs_;
    CRecentFileList favourite_positions_;
    CRecentFileList recent_macros_;
    // Zoom last written into the zoom box (-1 none yet); the box is rewritten only on a change.
    double zoom_shown_ = -1.0;
    // Keeps the zoom box from being applied twice while one application runs.
    bool applying_box_ = false;
    bool created_ = false;
    QWidget* view_area_ = nullptr;
    CCmdCustomToolBar* favorites_bar_ = nullptr;
    // The pictures of the buttons of the bars about to show, drawn beside the start.
    void draw_bar_pictures_ahead();
    std::unique_ptr<COMMAND_PICTURES_AHEAD> pictures_ahead_;
};

extern CMainFrame* g_main_frame;
