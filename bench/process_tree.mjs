// Memory and CPU of a process and all its descendants (the web engine's helper processes
// included), read from /proc.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

// Clock ticks per second of the CPU times in /proc.
export const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

export function children(pid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === pid) out.push(Number(entry));
    } catch {}
  }
  return out;
}

export function treePssKiB(pid) {
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      total += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
    } catch {}
    stack.push(...children(p));
  }
  return total;
}


export function descendants(pid) {
  const out = [];
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    out.push(p);
    stack.push(...children(p));
  }
  return out;
}

// Name and user + system CPU time (clock ticks) of a /proc stat file.
function readStat(file) {
  const stat = readFileSync(file, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), ticks: Number(fields[11]) + Number(fields[12]) };
}

// User + system CPU time of the process tree, in clock ticks (usually 1/100 s).
export function treeCpuTicks(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      total += readStat(`/proc/${p}/stat`).ticks;
    } catch {}
  }
  return total;
}

// CPU time of each thread of the process tree: "pid/tid" -> { name, ticks }.
export function treeThreadTicks(pid) {
  const out = new Map();
  for (const p of descendants(pid)) {
    let tids = [];
    try {
      tids = readdirSync(`/proc/${p}/task`);
    } catch {
      continue;
    }
    for (const t of tids) {
      try {
        out.set(`${p}/${t}`, readStat(`/proc/${p}/task/${t}/stat`));
      } catch {}
    }
  }
  return out;
}

// Unique set size (private clean + private dirty) of the process tree, in KiB.
export function treeUssKiB(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8');
      for (const key of ['Private_Clean', 'Private_Dirty']) {
        total += Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)[1]);
      }
    } catch {}
  }
  return total;
}
