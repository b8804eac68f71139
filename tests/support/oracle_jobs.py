"""The job runner of the test oracles written in Python (the DXF writer's and the DXF reader's
ezdxf scripts): the first argument names a JSON file holding a list of jobs; each job is run by
the script's own function in worker processes (forked: the results keep the jobs' order), and
the list of results is printed to stdout as JSON. A job that raises becomes {"failure": text},
one that returns nothing {}.
"""
import functools
import json
import multiprocessing
import os
import sys


def _result_or_failure(run_one, job):
    try:
        result = run_one(job)
        return {} if result is None else result
    except Exception as e:  # reported to the test as the job's failure
        return {"failure": repr(e)}


def run_jobs(run_one, max_workers=None):
    """Runs run_one (a module-level function) on every job of the file named by sys.argv[1],
    at most max_workers at a time (None: one per processor), and prints the results."""
    with open(sys.argv[1]) as f:
        jobs = json.load(f)
    workers = max(1, min(len(jobs), os.cpu_count() or 1, max_workers or len(jobs) or 1))
    one = functools.partial(_result_or_failure, run_one)
    if workers == 1:
        results = [one(job) for job in jobs]
    else:
        with multiprocessing.get_context("fork").Pool(workers) as pool:
            results = pool.map(one, jobs, chunksize=1)
    json.dump(results, sys.stdout)
